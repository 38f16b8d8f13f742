// Control classes and the registry that binds the page's marked elements to parameters.
// A control keeps its parameter's value normalised to 0..1 and converts it with the mapping
// that the parameter's description names.

const kDisplayLinear = 0;
const kDisplayLog = 1;
const kDisplayExp = 2;
const kDisplaySquared = 3;
const kDisplaySquareRoot = 4;
const kDisplayCubed = 5;
const kDisplayCubeRoot = 6;

// Registry of every control, in order of registration; nothing is ever removed.
var controls = [];
// Parameter descriptions in arrival order.
var parameters = [];

function AddControl(control) {
  controls.push(control);
}

function GetControlByParamId(id) {
  const wanted = Number(id);
  return controls.filter((control) => Number(control.getParamIdx()) === wanted);
}

function GetControlByMessageId(id) {
  const wanted = Number(id);
  return controls.filter((control) => Number(control.getMessageIdx()) === wanted);
}

function GetParameterInfo(paramIdx) {
  return parameters.find((info) => Number(info.id) === Number(paramIdx));
}

// A value from the plug-in: shown by every control of the parameter that the user is not
// holding, and never sent back.
function OnParamChange(paramIdx, val) {
  const wanted = Number(paramIdx);
  for (const control of controls) {
    if (Number(control.getParamIdx()) === wanted && !control.isCaptured()) {
      control.setInformHostOfParamChange(false);
      control.setValue(val);
      control.setInformHostOfParamChange(true);
    }
  }
}

function ControlClassByName(name) {
  switch (name) {
    case "iControl": return iControl;
    case "iDraggable": return iDraggable;
    case "iSwitch": return iSwitch;
    case "iDraggableInput": return iDraggableInput;
    case "ieqcontrol": return ieqcontrol;
    default: throw new Error("no control class named " + name);
  }
}

function SetupControls() {
  if (controls.length > 0) {
    return;
  }
  for (const element of document.querySelectorAll("[data-paramid]")) {
    const paramData = {
      id: element.getAttribute("data-paramid"),
      min: element.getAttribute("data-min"),
      max: element.getAttribute("data-max"),
      default: element.getAttribute("data-default"),
      step: element.getAttribute("data-step"),
      displayType: element.getAttribute("data-displaytype"),
      label: element.getAttribute("data-label"),
    };
    const type = element.getAttribute("data-controltype");
    let control;
    if (type === "switch") {
      control = new iSwitch({ id: element.id, paramData: paramData });
    } else if (type === "draggable-input") {
      control = new iDraggableInput({ id: element.id, paramData: paramData });
    } else {
      const ControlClass = ControlClassByName("i" + type);
      console.log("constructing i" + type + " for " + element.id);
      control = new ControlClass({ id: element.id, paramData: paramData });
    }
    AddControl(control);
  }
  window.dispatchEvent(new CustomEvent("ControlSetup"));
}

document.addEventListener("DOMContentLoaded", SetupControls);

function blurFocusedElement() {
  if (document.activeElement && document.activeElement !== document.body) {
    document.activeElement.blur();
  }
}

class iControl {
  constructor(options) {
    this._domElement = document.getElementById(options.id);
    this._paramIdx = -1;
    this._minVal = 0;
    this._maxVal = 1;
    this._defaultVal = 0;
    this._value = 0;
    this._step = 10;
    this._displayType = 0;
    this._label = "";
    this._paramData = undefined;
    this._captured = false;
    this._informHostOfParamChange = true;
    this._changeCallback = () => {};
    this._receiveMessage = -1;
    this._width = 0;
    this._height = 0;

    const d = options.paramData;
    if (d) {
      this._paramData = d;
      this._paramIdx = Number(d.id);
      this._minVal = Number(d.min);
      this._maxVal = Number(d.max);
      this._defaultVal = Number(d.default);
      this._value = this._defaultVal;
      this._step = 1 / Number(d.step);
      this._displayType = Number(d.displayType);
      this._label = d.label;
    }

    this.dblClickHandler = () => {
      this.setValue(this.toNormalized(this._defaultVal));
    };
    this._domElement.addEventListener("dblclick", this.dblClickHandler);
  }

  fromNormalized(v) {
    const min = this._minVal;
    const max = this._maxVal;
    const r = max - min;
    switch (this._displayType) {
      case kDisplayLinear: return min + r * v;
      case kDisplayLog: {
        const lo = Math.max(min, 0.000001);
        return Math.exp(Math.log(lo) + v * Math.log(max / lo));
      }
      case kDisplaySquared: return min + Math.pow(v, 0.5) * r;
      case kDisplaySquareRoot: return min + Math.pow(v, 2) * r;
      case kDisplayCubed: return min + Math.pow(v, 0.3) * r;
      case kDisplayCubeRoot: return min + Math.pow(v, 3) * r;
      default: return undefined;
    }
  }

  toNormalized(x) {
    const min = this._minVal;
    const max = this._maxVal;
    const r = max - min;
    switch (this._displayType) {
      case kDisplayLinear: return (x - min) / r;
      case kDisplayLog: {
        const lo = Math.max(min, 0.000001);
        return (Math.log(x) - Math.log(lo)) / Math.log(max / lo);
      }
      case kDisplaySquared: return Math.pow((x - min) / r, 1 / 0.5);
      case kDisplaySquareRoot: return Math.pow((x - min) / r, 1 / 2);
      case kDisplayCubed: return Math.pow((x - min) / r, 1 / 0.3);
      case kDisplayCubeRoot: return Math.pow((x - min) / r, 1 / 3);
      default: return undefined;
    }
  }

  setValue(v) {
    // Something that is not a number (no description yet, a text with no normalised
    // value) changes nothing and is not sent.
    if (typeof v !== "number" || Number.isNaN(v)) {
      return;
    }
    v = Math.min(Math.max(v, 0), 1);
    if (v === this._value) {
      return;
    }
    this._value = v;
    if (this._informHostOfParamChange) {
      SPVFUI(this._paramIdx, v);
    }
    this._changeCallback(this.fromNormalized(v));
    this._domElement.dispatchEvent(new Event("change"));

    const inform = this._informHostOfParamChange;
    for (const linked of GetControlByParamId(this._paramIdx)) {
      if (linked === this) {
        continue;
      }
      if (!inform) {
        linked.setInformHostOfParamChange(false);
      }
      linked.setValue(v);
      if (!inform) {
        linked.setInformHostOfParamChange(true);
      }
    }
  }

  getValue() {
    return this._value;
  }

  getParamIdx() {
    return this._paramIdx;
  }

  getMessageIdx() {
    return this._receiveMessage;
  }

  getDomElement() {
    return this._domElement;
  }

  setCaptured(flag) {
    this._captured = flag;
  }

  isCaptured() {
    return this._captured;
  }

  setInformHostOfParamChange(flag) {
    this._informHostOfParamChange = flag;
  }

  setChangeCallback(callback) {
    this._changeCallback = callback;
  }

  setParamData(d) {
    this._paramData = d;
    this._minVal = d.min;
    this._maxVal = d.max;
    this._defaultVal = d.default;
    this._step = 1 / d.step;
    this._displayType = d.displayType;
    this._label = d.label;
  }
}

function cssPixels(text) {
  return Number(text.slice(0, -2));
}

// Pointer position of a press or move: the first changed touch, or the mouse while exactly the
// primary button is held; otherwise there is none and (-1, -1) stands for it.
function pointerPosition(e) {
  if (e.changedTouches && e.changedTouches.length > 0) {
    return { x: e.changedTouches[0].clientX, y: e.changedTouches[0].clientY, known: true };
  }
  if (e.buttons === 1) {
    return { x: e.clientX, y: e.clientY, known: true };
  }
  return { x: -1, y: -1, known: false };
}

class iDraggable extends iControl {
  constructor(options) {
    super(options);
    const element = this._domElement;
    this._startX = 0;
    this._startY = 0;
    this._endX = 0;
    this._endY = 0;
    this._gearing = 4;
    this._horizontal = false;
    this._height = cssPixels(getComputedStyle(element).height);

    // Sizes are re-read after every change to the element; hovering changes its cursor,
    // so they are current when a drag starts (a hidden tab's inputs have no size before).
    this._sizeObserver = new MutationObserver(() => this.readSize());
    this._sizeObserver.observe(element, { attributes: true, childList: true, subtree: true });

    document.addEventListener("keydown", (e) => {
      if (e.key === "Shift" && !e.repeat) {
        this._gearing *= 4;
      }
    });
    document.addEventListener("keyup", (e) => {
      if (e.key === "Shift") {
        this._gearing *= 0.25;
      }
    });

    element.addEventListener("mouseover", () => {
      if (!this._captured) {
        element.style.cursor = "ns-resize";
      }
    });
    element.addEventListener("mouseout", () => {
      if (!this._captured) {
        element.style.cursor = "initial";
      }
    });

    const press = (e) => {
      const p = pointerPosition(e);
      this._startX = p.x;
      this._startY = p.y;
      this._captured = true;
    };
    element.addEventListener("mousedown", press);
    element.addEventListener("touchstart", press);

    this._moveHandler = (e) => this.dragMove(e);
    document.addEventListener("mousemove", this._moveHandler);
    document.addEventListener("touchmove", this._moveHandler);

    const release = () => {
      if (this._captured) {
        this._captured = false;
        blurFocusedElement();
      }
    };
    document.addEventListener("mouseup", release);
    element.addEventListener("touchend", release);
  }

  readSize() {
    const style = getComputedStyle(this._domElement);
    this._height = cssPixels(style.height);
    this._width = cssPixels(style.width);
  }

  // Takes the position of a move of the captured control; false when there is none to take.
  takeMovePosition(e) {
    if (!this._captured) {
      return false;
    }
    if (e.type === "mousemove" && e.buttons === 0) {
      // The button went up outside the page: the gesture is over, nothing to move.
      this._captured = false;
      blurFocusedElement();
      return false;
    }
    const p = pointerPosition(e);
    if (e.type === "mousemove" && e.buttons === 1) {
      e.preventDefault();
    }
    this._endX = p.x;
    this._endY = p.y;
    return true;
  }

  dragMove(e) {
    if (!this.takeMovePosition(e)) {
      return;
    }
    const delta = finiteOrZero(((this._startY - this._endY) / this._height) * 0.5 / this._gearing);
    this.setValue(this._value + delta);
    this._startX = this._endX;
    this._startY = this._endY;
  }
}

// A drag over an element whose size is not known yet moves nothing.
function finiteOrZero(x) {
  return Number.isFinite(x) ? x : 0;
}

class iSwitch extends iControl {
  constructor(options) {
    super(options);
    this._domElement.addEventListener("click", () => {
      this.setValue(this._value === 0 ? 1 : 0);
      this.showState();
      blurFocusedElement();
    });
  }

  showState() {
    this._domElement.checked = this._value === 1;
  }

  setValue(v) {
    super.setValue(v);
    this.showState();
  }
}

class iDraggableInput extends iDraggable {
  constructor(options) {
    super(options);
    const element = this._domElement;
    // The text as this control last wrote it. Values arrive rounded to six decimals and are
    // shown brought to the step, so re-applying an untouched text would send a slightly
    // different value: a host takes that as an automation write and an undo point.
    this._shownText = "";
    element.addEventListener("click", () => element.select());
    element.addEventListener("blur", () => this.applyText());
    element.addEventListener("keypress", (e) => {
      if (e.keyCode === 13) {
        this.applyText();
        blurFocusedElement();
      }
    });
    this.setValue(this._value);
  }

  // Applies the text only when the user changed it since it was last shown.
  applyText() {
    const text = this._domElement.value;
    if (text === this._shownText) {
      return;
    }
    // An empty text (a number input also reads as empty while its text is not a number)
    // counts as 0 in the parameter's unit; setValue clamps it into the range.
    const x = Number(text) || 0;
    // A value with no normalised value (a negative frequency) is refused by setValue and
    // the text returns to the value in force.
    this.setValue(this.toNormalized(x));
  }

  showValue() {
    const shown = Math.round(this.fromNormalized(this._value) * this._step) / this._step;
    this._domElement.value = Number.isFinite(shown) ? String(shown) : "";
    this._shownText = this._domElement.value;
  }

  setValue(v) {
    const element = this._domElement;
    const min = element.getAttribute("min");
    const max = element.getAttribute("max");
    if (min !== null && min !== "" && this.fromNormalized(v) < Number(min)) {
      v = this.toNormalized(Number(min));
    }
    if (max !== null && max !== "" && this.fromNormalized(v) > Number(max)) {
      v = this.toNormalized(Number(max));
    }
    super.setValue(v);
    this.showValue();
  }
}
