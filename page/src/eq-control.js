// The numbered point of one pre-EQ band over the analyser chart. It sits at the band's frequency
// on the logarithmic frequency axis and at its gain on the right-hand level axis: both
// normalised values are linear in the chart's pixels, so placing it needs only the pixels of
// the axis ends. Those come from the chart's layout after every size change (main script).

class ieqcontrol extends iDraggable {
  constructor(options) {
    super(options);
    const element = this._domElement;
    element.style.position = "absolute";

    const ids = String(options.paramData.id).split(",");
    this._freqParamId = ids[0];
    this._gainParamId = ids[1];
    this._qParamId = ids[2];
    this._bypassParamId = ids[3];

    this._lowerXPxLimit = 0;
    this._upperXPxLimit = 0;
    this._lowerYPxLimit = 0;
    this._upperYPxLimit = 0;

    const child = (paramId) => new iControl({ id: options.id, paramData: { id: paramId } });
    this._controls = {
      freq: child(this._freqParamId),
      gain: child(this._gainParamId),
      q: child(this._qParamId),
      bypass: child(this._bypassParamId),
    };
    AddControl(this._controls.freq);
    AddControl(this._controls.gain);
    AddControl(this._controls.q);
    AddControl(this._controls.bypass);

    document.removeEventListener("touchmove", this._moveHandler);
    document.removeEventListener("mousemove", this._moveHandler);

    this.adjustQ = (e) => {
      const q = this._controls.q;
      q.setValue(q.getValue() + finiteOrZero(e.deltaY / 100 / this._gearing));
    };
    element.addEventListener("wheel", this.adjustQ);

    element.removeEventListener("dblclick", this.dblClickHandler);
    for (const key of ["freq", "gain", "q", "bypass"]) {
      element.removeEventListener("dblclick", this._controls[key].dblClickHandler);
    }
    element.addEventListener("dblclick", () => {
      const bypass = this._controls.bypass;
      bypass.setValue(1 - bypass.getValue());
    });

    element.addEventListener("mouseover", () => {
      if (!this._captured) {
        element.style.cursor = "move";
      }
    });

    this._pointMoveHandler = (e) => this.touchMouseMove(e);
    document.addEventListener("touchmove", this._pointMoveHandler);
    document.addEventListener("mousemove", this._pointMoveHandler);

    this._controls.freq.setChangeCallback(() => this.updateDot());
    this._controls.gain.setChangeCallback(() => this.updateDot());
    this._controls.bypass.setChangeCallback((v) => {
      if (v < 0.5) {
        element.classList.remove("bypass");
      } else {
        element.classList.add("bypass");
      }
    });

    // The point's size follows the window through a 0.6 s transition, so a placement made at
    // the resize used the old size; place it again once the size has settled.
    element.addEventListener("transitionend", (e) => {
      if (e.propertyName === "width" || e.propertyName === "height") {
        this.updateDot();
      }
    });
  }

  setXAxisPxLimits(lower, upper) {
    this._lowerXPxLimit = Number(lower);
    this._upperXPxLimit = Number(upper);
  }

  setYAxisPxLimits(lower, upper) {
    this._lowerYPxLimit = Number(lower);
    this._upperYPxLimit = Number(upper);
  }

  hasPxLimits(x, y) {
    return this._lowerXPxLimit === x[0] && this._upperXPxLimit === x[1] &&
      this._lowerYPxLimit === y[0] && this._upperYPxLimit === y[1];
  }

  touchMouseMove(e) {
    if (!this.takeMovePosition(e)) {
      return;
    }
    const deltaX = finiteOrZero(((this._endX - this._startX) / this._width) * 0.5 / this._gearing / 3);
    const deltaY = finiteOrZero(((this._startY - this._endY) / this._height) * 0.5 / this._gearing);
    const freq = this._controls.freq;
    const gain = this._controls.gain;
    freq.setValue(freq.getValue() + deltaX);
    gain.setValue(gain.getValue() + deltaY);
    this._startX = this._endX;
    this._startY = this._endY;
  }

  updateDot() {
    const element = this._domElement;
    const left = this._lowerXPxLimit - 0.5 * element.offsetWidth +
      this._controls.freq.getValue() * (this._upperXPxLimit - this._lowerXPxLimit);
    const top = this._upperYPxLimit - 0.5 * element.offsetHeight +
      (1 - this._controls.gain.getValue()) * (this._lowerYPxLimit - this._upperYPxLimit);
    // Until the band's first values arrive a position is not a number; keep the old one.
    if (Number.isFinite(left)) {
      element.style.left = Math.round(left) + "px";
    }
    if (Number.isFinite(top)) {
      element.style.top = Math.round(top) + "px";
    }
  }
}
