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
    plugins: [{ afterLayout: placeEqPointsOnChart }],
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
