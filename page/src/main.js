// Main script: messages from the plug-in, the analyser chart's drawing, colour mode, dialogs,
// resizing and the links between controls.

const kMsgTagPlugInfo = -2;
const kMsgTagUserPresetList = 200;
const kMsgTagAnalyserFrame = 90;
const kMsgTagLoadFactoryPreset = 100;
const kMsgTagLoadUserPreset = 101;
const kMsgTagSaveUserPreset = 102;
const kMsgTagSetPreferences = 999;
const kMsgTagResizeEditor = -99;

const kChartRedrawMs = 42;
const kResizeMessageMinMs = 100;
const kSmallScreenHeight = 900;

document.plugInfo = { dark: 0 };
var chartMustRedraw = false;
// Drawing state: datasets whose data changed since the last drawing, whether the chart needs
// Chart.js's full update (colours or colour mode changed), whether a hidden page skipped a
// drawing, the pending drawing and when the last one ran.
const chartChangedSets = new Set();
let chartNeedsUpdate = true;
let chartPictureStale = false;
let chartDrawingTimer = null;
let chartDrawingStarted = false;
let lastChartDrawing = -Infinity;

function OnArbitraryMessage(msgTag, msgVal) {
  const tag = Number(msgTag);
  if (tag !== kMsgTagPlugInfo && tag !== kMsgTagUserPresetList && tag !== kMsgTagAnalyserFrame) {
    return;
  }
  const payload = JSON.parse(base64ToText(msgVal));
  if (tag === kMsgTagPlugInfo) {
    showPlugInfo(payload);
  } else if (tag === kMsgTagUserPresetList) {
    fillPresetList(payload);
  } else {
    mergeAnalyserFrame(payload);
  }
}

// Replaces the first occurrence of a placeholder in the text of an element's subtree. The
// value is set as text, so nothing the plug-in sends is read as markup.
function replaceFirstText(root, placeholder, value) {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf(placeholder);
    if (at >= 0) {
      node.data = node.data.slice(0, at) + String(value) + node.data.slice(at + placeholder.length);
      return;
    }
  }
}

function showPlugInfo(info) {
  document.plugInfo = info;
  const about = document.getElementById("aboutModal");
  replaceFirstText(about, "{plugInfo.version}", info.version);
  replaceFirstText(about, "{plugInfo.buildDate}", info.buildDate);
  replaceFirstText(about, "{plugInfo.copyright}", info.copyright);
  handleUIModeChange(info.dark);
}

function presetOption(name, className) {
  const option = document.createElement("option");
  option.value = name;
  option.textContent = name;
  option.className = className;
  return option;
}

function presetHeading(text) {
  const option = document.createElement("option");
  option.disabled = true;
  const bold = document.createElement("b");
  bold.textContent = text;
  option.appendChild(bold);
  return option;
}

// Names come from file names in the settings folder: they are shown as text, never as markup.
function fillPresetList(userPresetNames) {
  if (!Array.isArray(userPresetNames)) {
    return;
  }
  const list = document.getElementById("presets");
  list.replaceChildren();
  list.appendChild(presetHeading("Factory Presets"));
  for (const name of document.plugInfo.factoryPresets || []) {
    list.appendChild(presetOption(String(name), "factory-preset"));
  }
  list.appendChild(presetHeading("User Presets"));
  for (const name of userPresetNames) {
    list.appendChild(presetOption(String(name), "user-preset"));
  }
  showNoPresetChosen();
}

// A list that shows an entry as chosen cannot load that entry: choosing it again is no change.
function showNoPresetChosen() {
  document.getElementById("presets").selectedIndex = -1;
}

// A frame's value, or NaN when it is not a finite number: the plug-in writes null for a value
// that is not finite. A NaN point is not drawn, and every finite value replaces it.
function frameLevel(values, i) {
  const value = values[i];
  return typeof value === "number" && Number.isFinite(value) ? value : NaN;
}

// Whether a level replaces the one a point holds: a higher (lower) one, or any where none is held.
function above(level, held) {
  return level > held || (isNaN(held) && !isNaN(level));
}

function below(level, held) {
  return level < held || (isNaN(held) && !isNaN(level));
}

// Points are kept and changed in place: a frame changes values, never the number of objects.
// A bin without a finite value in a frame keeps what it shows.
function mergeAnalyserFrame(frame) {
  const datasets = document.freqChart.data.datasets;
  const raw = datasets[0].data;
  const smooth = datasets[1].data;
  const filters = datasets[2].data;
  const eq = datasets[3].data;
  const freqs = frame.freqs;
  const count = frame.raw.length;
  for (let i = 0; i < count; i++) {
    const x = freqs[i];
    const rawLevel = frameLevel(frame.raw, i);
    const smoothLevel = frameLevel(frame.smooth, i);
    const filtersLevel = frameLevel(frame.filters, i);
    const eqLevel = frameLevel(frame.eq, i);
    if (raw[i] === undefined) {
      raw[i] = { x: x, y: rawLevel };
      smooth[i] = { x: x, y: smoothLevel };
      filters[i] = { x: x, y: filtersLevel };
      eq[i] = { x: x, y: eqLevel };
      chartChangedSets.add(0).add(1).add(2).add(3);
      continue;
    }
    // Peaks are held (and fall on each drawing), cuts hold their deepest value.
    if (above(rawLevel, raw[i].y)) {
      setPoint(raw[i], x, rawLevel);
    }
    if (above(smoothLevel, smooth[i].y)) {
      setPoint(smooth[i], x, smoothLevel);
    }
    if (below(filtersLevel, filters[i].y)) {
      setPoint(filters[i], x, filtersLevel);
      chartChangedSets.add(2);
    }
    if (!isNaN(eqLevel) && (eq[i].x !== x || !Object.is(eq[i].y, eqLevel))) {
      setPoint(eq[i], x, eqLevel);
      chartChangedSets.add(3);
    }
    if (above(smooth[i].y, raw[i].y)) {
      raw[i].y = smooth[i].y;
    }
  }
  chartMustRedraw = true;
  scheduleChartDrawing();
}

function setPoint(point, x, y) {
  point.x = x;
  point.y = y;
}

function bodyStyleValue(style, name) {
  return style.getPropertyValue(name).trim();
}

// One drawing per merged frame, at least kChartRedrawMs after the one before: the drawing
// follows the frame's arrival instead of waiting for a free-running timer's next tick.
function scheduleChartDrawing() {
  if (chartDrawingTimer !== null || !chartDrawingStarted || !chartMustRedraw) {
    return;
  }
  const wait = Math.max(0, lastChartDrawing + kChartRedrawMs - performance.now());
  chartDrawingTimer = setTimeout(() => {
    chartDrawingTimer = null;
    redrawChart();
  }, wait);
}

function redrawChart() {
  if (!chartMustRedraw) {
    return;
  }
  lastChartDrawing = performance.now();
  const chart = document.freqChart;
  const datasets = chart.data.datasets;
  const style = getComputedStyle(document.body);
  const colours = [
    [datasets[0], "backgroundColor", bodyStyleValue(style, "--raw-chart-color")],
    [datasets[1], "backgroundColor", bodyStyleValue(style, "--smooth-chart-color")],
    [datasets[2], "backgroundColor", bodyStyleValue(style, "--filters-color")],
    [datasets[3], "borderColor", bodyStyleValue(style, "--eq-color")],
  ];
  for (const [dataset, key, value] of colours) {
    if (dataset[key] !== value) {
      dataset[key] = value;
      chartNeedsUpdate = true;
    }
  }
  // A hidden page skips the canvas work; the data still take their drawing's fall.
  if (document.hidden) {
    chartPictureStale = true;
  } else {
    if (chartNeedsUpdate || !chartPointsMatchData(chart)) {
      chart.update();
      chartNeedsUpdate = false;
    } else {
      // The limit areas change without a frame; their four points cost nothing to place.
      for (const k of [0, 1, 4, 5, ...chartChangedSets]) {
        placeChartPoints(chart, k);
      }
      drawChartData(chart);
    }
    chartChangedSets.clear();
    chartPictureStale = false;
  }

  const raw = datasets[0].data;
  const smooth = datasets[1].data;
  const filters = datasets[2].data;
  for (let i = 0; i < raw.length; i++) {
    raw[i].y -= 1;
    smooth[i].y -= 1;
    if (filters[i].y !== 0) {
      filters[i].y = 0;
      chartChangedSets.add(2);
    }
  }
  chartMustRedraw = false;
}

document.addEventListener("visibilitychange", () => {
  if (!document.hidden && chartPictureStale) {
    chartMustRedraw = true;
    scheduleChartDrawing();
  }
});

const darkSchemeQuery = window.matchMedia("(prefers-color-scheme: dark)");

function handleUIModeChange(mode) {
  const root = document.documentElement;
  if (mode == 1) {
    root.setAttribute("data-bs-theme", "light");
  } else if (mode == 2) {
    root.setAttribute("data-bs-theme", "dark");
  } else if (mode == 0) {
    root.setAttribute("data-bs-theme", darkSchemeQuery.matches ? "dark" : "light");
  }
  const gridColor = bodyStyleValue(getComputedStyle(document.body), "--bs-secondary-bg");
  const scales = document.freqChart.options.scales;
  scales.xAxes[0].gridLines.color = gridColor;
  scales.xAxes[0].gridLines.zeroLineColor = gridColor;
  scales.yAxes[0].gridLines.color = gridColor;
  scales.yAxes[0].gridLines.zeroLineColor = gridColor;
  chartNeedsUpdate = true;
}

// The EQ points' pixel limits, from the chart's axes as laid out; the chart calls this after
// every layout. Its axis labels keep their pixel sizes, so the plot area does not scale with
// the window: only the layout says where 20 Hz or +18 dB lie after a size change.
function placeEqPointsOnChart(chart) {
  const xAxis = chart.scales["x-axis-0"];
  const levelAxis = chart.scales["B"];
  if (!xAxis || !levelAxis) {
    return;
  }
  const x = [xAxis.getPixelForValue(20), xAxis.getPixelForValue(20000)];
  const y = [levelAxis.getPixelForValue(-18), levelAxis.getPixelForValue(18)];
  for (const control of controls) {
    if (control instanceof ieqcontrol && !control.hasPxLimits(x, y)) {
      control.setXAxisPxLimits(x[0], x[1]);
      control.setYAxisPxLimits(y[0], y[1]);
      control.updateDot();
    }
  }
}

function sendResizeRequest(width, height) {
  SAMFUI(kMsgTagResizeEditor, -1, JSON.stringify({ x: width, y: height }));
}

function buildResizeHandle() {
  const handle = document.createElement("div");
  handle.setAttribute("style", "position:absolute;right:0px;bottom:0px;width:48px;height:48px;" +
    "border-bottom:8px solid rgb(255,205,67);border-right:8px solid rgb(255,205,67);");
  handle.addEventListener("mouseover", () => { handle.style.cursor = "nwse-resize"; });
  handle.addEventListener("mouseout", () => { handle.style.cursor = "initial"; });

  const follow = (e) => {
    const x = Math.min(Math.max(e.clientX, document.uiminwidth), document.uimaxwidth);
    const y = x / document.uiratio;
    const now = Date.now();
    if (now - document.resizeTs > kResizeMessageMinMs) {
      document.resizeTs = now;
      sendResizeRequest(x, y);
    }
  };
  handle.addEventListener("pointerdown", (e) => {
    handle.setPointerCapture(e.pointerId);
    handle.addEventListener("pointermove", follow);
  });
  handle.addEventListener("pointerup", (e) => {
    handle.removeEventListener("pointermove", follow);
    if (handle.hasPointerCapture(e.pointerId)) {
      handle.releasePointerCapture(e.pointerId);
    }
  });
  document.body.appendChild(handle);
}

// Loading a preset: one message per change of the list, then the dialog closes. Each opening
// shows no entry as chosen, so that any entry, the one last loaded included, can be chosen.
document.getElementById("loadPresetModal").addEventListener("show.bs.modal", showNoPresetChosen);
document.getElementById("presets").addEventListener("change", (e) => {
  const list = e.target;
  const chosen = list.options[list.selectedIndex];
  if (!chosen) {
    return;
  }
  if (chosen.className === "factory-preset") {
    SAMFUI(kMsgTagLoadFactoryPreset, -1, chosen.value);
  } else {
    SAMFUI(kMsgTagLoadUserPreset, -1, chosen.value);
  }
  document.querySelector("#loadPresetModal .btn-close").click();
});

// The save dialog: what the user types once it has opened goes into the name field.
document.getElementById("savePresetModal").addEventListener("shown.bs.modal", () => {
  document.getElementById("presetName").focus();
});

// The About dialog: shows the colour mode in force each time it opens. The select's one change
// handler sits on the dialog, so it acts on whichever select the dialog holds.
const aboutDialog = document.getElementById("aboutModal");
aboutDialog.addEventListener("shown.bs.modal", () => {
  document.getElementById("dark").value = document.plugInfo.dark;
});
aboutDialog.addEventListener("change", (e) => {
  if (e.target.id !== "dark") {
    return;
  }
  const mode = e.target.value;
  handleUIModeChange(mode);
  document.plugInfo.dark = mode;
  SAMFUI(kMsgTagSetPreferences, -1, JSON.stringify({ dark: mode }));
});

const eqPointTabs = {
  ctrleq1: "pills-low-tab",
  ctrleq2: "pills-lowmid-tab",
  ctrleq3: "pills-highmid-tab",
  ctrleq4: "pills-high-tab",
};

window.addEventListener("ControlSetup", () => {
  window.addEventListener("ControlChange", (e) => {
    // -1 is every control's "no message id", not an address.
    if (Number(e.detail.tag) < 0) {
      return;
    }
    for (const control of GetControlByMessageId(e.detail.tag)) {
      control.setValue(e.detail.value);
    }
  });

  const root = document.documentElement;
  document.uiratio = root.clientWidth / root.clientHeight;
  document.uiminwidth = root.clientWidth / 2;
  document.uimaxwidth = root.clientWidth * 2;

  buildResizeHandle();
  document.resizeTs = Date.now();

  document.getElementById("savePresetModalOk").addEventListener("click", () => {
    SAMFUI(kMsgTagSaveUserPreset, -1, document.getElementById("presetName").value);
  });

  darkSchemeQuery.addEventListener("change", () => handleUIModeChange(document.plugInfo.dark));

  chartDrawingStarted = true;
  scheduleChartDrawing();

  const datasets = document.freqChart.data.datasets;
  const upperInput = document.getElementById("upperfreq");
  const lowerInput = document.getElementById("lowerfreq");
  for (const control of GetControlByParamId(1)) {
    control.setChangeCallback((v) => {
      upperInput.setAttribute("min", v);
      datasets[4].data[2].x = v;
      datasets[4].data[3].x = v;
    });
  }
  for (const control of GetControlByParamId(2)) {
    control.setChangeCallback((v) => {
      lowerInput.setAttribute("max", v);
      datasets[5].data[0].x = v;
      datasets[5].data[1].x = v;
    });
  }

  placeEqPointsOnChart(document.freqChart);

  for (const [pointId, tabId] of Object.entries(eqPointTabs)) {
    document.getElementById(pointId).addEventListener("mouseenter", () => {
      bootstrap.Tab.getOrCreateInstance(document.getElementById(tabId)).show();
    });
  }

  if (window.screen.height < kSmallScreenHeight) {
    sendResizeRequest(800, 600);
  }
});
