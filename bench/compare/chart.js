'use strict';
// An SVG chart of time per document against document size, both on log scales, one line per
// tool over the corpus (at its mean document size) and the scaled template.

const width = 820;
const height = 520;
const plot = { left: 70, right: 600, top: 30, bottom: 460 };
const colours = ['#d62728', '#ff7f0e', '#8c564b', '#e377c2', '#7f7f7f', '#1f77b4', '#2ca02c',
                 '#9467bd', '#17becf', '#bcbd22'];

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function logScale(min, max, from, to) {
  const low = Math.log10(min);
  const span = Math.log10(max) - low;
  return (value) => from + ((Math.log10(value) - low) / span) * (to - from);
}

// Powers of ten that cover [min, max].
function decades(min, max) {
  const out = [];
  for (let e = Math.floor(Math.log10(min)); e <= Math.ceil(Math.log10(max)); e++) out.push(10 ** e);
  return out;
}

// Sizes in KiB at 1, 10 and 100 of each binary unit, those that cover [min, max] (a document
// a little over 10 MiB still ends at the 10 MiB tick).
function sizeTicks(min, max) {
  const all = [1, 10, 100, 1024, 10240, 102400, 1048576];
  const first = all.findLastIndex((tick) => tick <= min);
  const last = all.findIndex((tick) => tick >= max / 1.05);
  return all.slice(Math.max(first, 0), last < 0 ? all.length : last + 1);
}

function sizeLabel(kib) {
  return kib >= 1024 ? `${kib / 1024} MiB` : `${kib} KiB`;
}

function timeLabel(ms) {
  return ms >= 1000 ? `${ms / 1000} s` : ms >= 1 ? `${ms} ms` : `${ms * 1000} µs`;
}

function chart({ inputs, tools, results, title }) {
  const points = inputs.filter((input) => input.series);
  const series = tools.filter((tool) => results[tool.name]).map((tool) => ({
    label: tool.label,
    points: points.map((input) => ({ kib: input.bytesPerDocument / 1024,
                                     ms: results[tool.name][input.name]?.msPerDocument }))
        .filter((point) => point.ms > 0),
  })).filter((line) => line.points.length > 0);
  const all = series.flatMap((line) => line.points);
  const xTicks = sizeTicks(Math.min(...all.map((p) => p.kib)), Math.max(...all.map((p) => p.kib)));
  const yTicks = decades(Math.min(...all.map((p) => p.ms)), Math.max(...all.map((p) => p.ms)));
  const x = logScale(xTicks[0], xTicks.at(-1), plot.left, plot.right);
  const y = logScale(yTicks[0], yTicks.at(-1), plot.bottom, plot.top);

  const out = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
        `viewBox="0 0 ${width} ${height}" font-family="sans-serif" font-size="12">`,
    `<rect width="${width}" height="${height}" fill="white"/>`,
    `<text x="${plot.left}" y="18" font-size="14">${escape(title)}</text>`,
  ];
  for (const tick of xTicks) {
    const at = x(tick).toFixed(1);
    out.push(`<line x1="${at}" y1="${plot.top}" x2="${at}" y2="${plot.bottom}" stroke="#ddd"/>`,
             `<text x="${at}" y="${plot.bottom + 18}" text-anchor="middle">` +
                 `${sizeLabel(tick)}</text>`);
  }
  for (const tick of yTicks) {
    const at = y(tick).toFixed(1);
    out.push(`<line x1="${plot.left}" y1="${at}" x2="${plot.right}" y2="${at}" stroke="#ddd"/>`,
             `<text x="${plot.left - 6}" y="${at}" dy="4" text-anchor="end">` +
                 `${timeLabel(tick)}</text>`);
  }
  out.push(`<rect x="${plot.left}" y="${plot.top}" width="${plot.right - plot.left}" ` +
               `height="${plot.bottom - plot.top}" fill="none" stroke="#444"/>`,
           `<text x="${(plot.left + plot.right) / 2}" y="${height - 12}" text-anchor="middle">` +
               `document size (log)</text>`,
           `<text transform="translate(16 ${(plot.top + plot.bottom) / 2}) rotate(-90)" ` +
               `text-anchor="middle">median time per document (log)</text>`);
  series.forEach((line, index) => {
    const colour = colours[index % colours.length];
    const coordinates = line.points.map((p) => `${x(p.kib).toFixed(1)},${y(p.ms).toFixed(1)}`);
    out.push(`<polyline points="${coordinates.join(' ')}" fill="none" stroke="${colour}" ` +
             `stroke-width="2"/>`);
    for (const point of coordinates) {
      const [cx, cy] = point.split(',');
      out.push(`<circle cx="${cx}" cy="${cy}" r="3.5" fill="${colour}"/>`);
    }
    const legendY = plot.top + 10 + index * 20;
    out.push(`<line x1="${plot.right + 20}" y1="${legendY}" x2="${plot.right + 44}" ` +
                 `y2="${legendY}" stroke="${colour}" stroke-width="2"/>`,
             `<text x="${plot.right + 50}" y="${legendY}" dy="4">${escape(line.label)}</text>`);
  });
  out.push('</svg>', '');
  return out.join('\n');
}

module.exports = { chart };
