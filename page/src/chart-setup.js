// The analyser chart: raw and smoothed spectra, the combined cut and the pre-EQ curve over a
// logarithmic frequency axis, and two grey areas outside the detection range.

(function createAnalyserChart() {
  const style = getComputedStyle(document.body);
  const color = (name) => style.getPropertyValue(name).trim();
  const gridColor = color("--bs-secondary-bg");

  const curve = (extra) => Object.assign({
    data: [],
    pointRadius: 0,
    spanGaps: true,
    borderJoinStyle: "round",
    borderWidth: 0,
    lineTension: 0.5,
    borderColor: "rgba(0, 0, 0, 0.0)",
    yAxisID: "A",
  }, extra);

  const limitArea = (data) => ({
    data: data,
    order: -5,
    fill: "start",
    pointRadius: 0,
    spanGaps: true,
    borderJoinStyle: "round",
    borderWidth: 0,
    lineTension: 0,
    borderColor: "rgba(0,0,0,0)",
    backgroundColor: "rgba(128,128,128,0.5)",
    yAxisID: "A",
  });

  // Chart.js's own logarithmic label (only 1, 2 and 5 times a power of ten and the two ends),
  // written as a plain number in the locale's format.
  const frequencyLabel = (value, index, values) => {
    const label = Chart.Ticks.formatters.logarithmic(value, index, values);
    return label === "" ? "" : Number(label).toLocaleString();
  };

  document.freqChart = new Chart(document.getElementById("spectrum-view").getContext("2d"), {
    type: "line",
    data: {
      datasets: [
        curve({ order: 0, fill: 1, backgroundColor: color("--raw-chart-color") }),
        curve({ order: -1, fill: false, backgroundColor: color("--smooth-chart-color") }),
        curve({ order: -3, fill: "end", backgroundColor: color("--filters-color") }),
        curve({ order: -4, fill: false, borderWidth: 3, borderColor: color("--eq-color"), yAxisID: "B" }),
        limitArea([{ x: 20, y: -120 }, { x: 20, y: 0 }, { x: 20, y: 0 }, { x: 20, y: -120 }]),
        limitArea([{ x: 20000, y: -120 }, { x: 20000, y: 0 }, { x: 20000, y: 0 }, { x: 20000, y: -120 }]),
      ],
    },
    plugins: [{
      afterLayout: (chart) => {
        chart.$axesPicture = null;
        placeEqPointsOnChart(chart);
      },
    }],
    options: {
      animation: { duration: 0, easing: "linear" },
      responsive: true,
      maintainAspectRatio: false,
      legend: { display: false },
      plugins: { filler: { propagate: false } },
      scales: {
        xAxes: [{
          type: "logarithmic",
          ticks: {
            min: 20,
            max: 20000,
            minRotation: 45,
            maxRotation: 45,
            display: true,
            stepSize: 1000,
            autoSkip: false,
            callback: frequencyLabel,
          },
          gridLines: { color: gridColor, zeroLineColor: gridColor },
        }],
        yAxes: [
          {
            id: "A",
            ticks: { min: -60, max: 0, stepSize: 1 },
            gridLines: { color: gridColor, zeroLineColor: gridColor },
          },
          {
            id: "B",
            position: "right",
            ticks: { min: -30, max: 30, stepSize: 1 },
          },
        ],
      },
    },
  });
})();

// Drawing after a frame, when only data changed. The axes are fixed, so the chart is not laid out
// again: only the points of the datasets whose data changed are placed again (as Chart.js's own
// update places them), and the axes, drawn once per layout, are copied from a picture of their
// own. Anything else (first drawing, colours, colour mode, a new point count) takes Chart.js's
// full update.

function chartPointsMatchData(chart) {
  return chart.data.datasets.every((dataset, k) => {
    const meta = chart.getDatasetMeta(k);
    return meta.data.length === dataset.data.length && meta.controller._xScale !== undefined;
  });
}

// Places dataset k's points at their values, with the same scale calls, skip rule and curve
// control points as the line controller's update. No animation runs, so each point's view is
// its model.
function placeChartPoints(chart, k) {
  const meta = chart.getDatasetMeta(k);
  const controller = meta.controller;
  const xScale = controller._xScale;
  const yScale = controller._yScale;
  const data = chart.data.datasets[k].data;
  const points = meta.data;
  for (let i = 0; i < points.length; i++) {
    const point = points[i];
    const model = point._model;
    const value = data[i];
    model.x = xScale.getPixelForValue(typeof value === "object" ? value : NaN, i, k);
    model.y = yScale.getPixelForValue(value);
    model.skip = isNaN(model.x) || isNaN(model.y);
    point._view = model;
  }
  if (meta.dataset._model.tension !== 0) {
    controller.updateBezierControlPoints();
  }
}

// Chart.js's drawing, with the axes' picture in place of drawing the axes, and without the
// transition that copies every point's model into its view.
function drawChartData(chart) {
  const plugins = Chart.plugins;
  chart.clear();
  if (chart.width <= 0 || chart.height <= 0 || plugins.notify(chart, "beforeDraw", [1]) === false) {
    return;
  }
  const layers = chart._layers;
  let i = 0;
  const canvas = chart.canvas;
  const ctx = chart.ctx;
  const picture = chart.$axesPicture;
  if (picture && picture.width === canvas.width && picture.height === canvas.height) {
    while (i < layers.length && layers[i].z <= 0) {
      i++;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(picture, 0, 0);
    ctx.restore();
  } else {
    for (; i < layers.length && layers[i].z <= 0; ++i) {
      layers[i].draw(chart.chartArea);
    }
    const axes = document.createElement("canvas");
    axes.width = canvas.width;
    axes.height = canvas.height;
    axes.getContext("2d").drawImage(canvas, 0, 0);
    chart.$axesPicture = axes;
  }
  chart.drawDatasets(1);
  for (; i < layers.length; ++i) {
    layers[i].draw(chart.chartArea);
  }
  chart._drawTooltip(1);
  plugins.notify(chart, "afterDraw", [1]);
}
