// The playground: inlines the HTML of the text area with the WebAssembly build and shows the
// output, the report and both documents rendered.
import { examples } from './examples.js';

const $ = (id) => document.getElementById(id);
const status = $('status');

function options() {
  const chosen = { loadRemoteStylesheets: false };
  for (const box of $('options').querySelectorAll('input[type=checkbox]')) {
    chosen[box.name] = box.checked;
  }
  return chosen;
}

function setOptions(values = {}) {
  for (const box of $('options').querySelectorAll('input[type=checkbox]')) {
    box.checked = values[box.name] ?? box.name === 'keepAtRules';
  }
}

function cell(row, text, asCode = false) {
  const td = row.insertCell();
  if (asCode) {
    const code = document.createElement('code');
    code.textContent = text;
    td.append(code);
  } else {
    td.textContent = text;
  }
  return td;
}

function sourceName(source) {
  if (source.type === 'style') return `<style> #${source.index + 1}`;
  if (source.type === 'link') return source.href;
  return source.type;
}

function showReport(report, clients) {
  const dropped = $('dropped').tBodies[0];
  dropped.replaceChildren();
  for (const rule of report.dropped) {
    const row = dropped.insertRow();
    cell(row, rule.rule, true);
    cell(row, rule.reason);
    cell(row, rule.detail, true);
    cell(row, sourceName(rule.source));
  }
  $('dropped-count').textContent = `(${report.dropped.length})`;

  const unmatched = $('unmatched');
  unmatched.replaceChildren(...report.unmatched.map((selector) => {
    const item = document.createElement('li');
    const code = document.createElement('code');
    code.textContent = selector.selector;
    item.append(code, ` in ${sourceName(selector.source)}`);
    return item;
  }));
  $('unmatched-count').textContent = `(${report.unmatched.length})`;

  const table = $('support');
  table.tHead.rows[0].replaceChildren(...['Feature', 'Used', ...clients].map((name) => {
    const th = document.createElement('th');
    th.textContent = name;
    return th;
  }));
  const body = table.tBodies[0];
  body.replaceChildren();
  for (const entry of report.emailSupport) {
    const row = body.insertRow();
    const feature = cell(row, '');
    const link = document.createElement('a');
    link.href = entry.url;
    link.textContent = entry.feature;
    link.target = '_blank';
    link.rel = 'noopener';
    feature.append(link);
    cell(row, `${entry.name} ×${entry.uses}`);
    for (const client of clients) {
      const letter = entry.clients[client];
      cell(row, letter).className = `support-${letter}`;
    }
  }
  $('support-count').textContent = `(${report.emailSupport.length})`;
}

function run(parvane) {
  const html = $('html').value;
  $('before').srcdoc = html;
  const error = $('error');
  try {
    const result = parvane.inlineReport(html, options());
    error.hidden = true;
    $('output').value = result.html;
    $('after').srcdoc = result.html;
    const clients = result.report.emailSupport.length ?
      Object.keys(result.report.emailSupport[0].clients) : [];
    showReport(result.report, clients);
  } catch (failure) {
    error.hidden = false;
    error.textContent = `${failure.code ?? failure.name}: ${failure.message}`;
    $('output').value = '';
    $('after').srcdoc = '';
  }
  document.body.dataset.inlined = String(Number(document.body.dataset.inlined ?? 0) + 1);
}

function pickExample(index) {
  $('html').value = examples[index].html;
  setOptions(examples[index].options);
}

const select = $('example');
select.append(...examples.map((example, index) => new Option(example.name, String(index))));
pickExample(0);

try {
  const started = performance.now();
  const parvane = await import('../dist/parvane.mjs');
  status.textContent = `parvane ${parvane.version()}, WebAssembly, ready in ` +
    `${Math.round(performance.now() - started)} ms.`;
  const button = $('run');
  button.disabled = false;
  button.addEventListener('click', () => run(parvane));
  select.addEventListener('change', () => {
    pickExample(Number(select.value));
    run(parvane);
  });
  $('options').addEventListener('change', () => run(parvane));
  run(parvane);
} catch (error) {
  status.textContent = `The WebAssembly build did not load: ${error.message}`;
}
