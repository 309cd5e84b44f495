'use strict';
// The side-by-side results as Markdown tables: one per input, the parser against gumbo, and the
// performance targets with what this run measured for each.

const KiB = 1024;

const fixed = (value, digits) => (value >= 100 ? value.toFixed(0) : value.toFixed(digits));
const times = (ratio) => `${fixed(ratio, ratio >= 10 ? 1 : 2)}×`;

function sizeText(bytes) {
  if (bytes >= KiB * KiB) return `${(bytes / KiB / KiB).toFixed(1)} MiB`;
  return `${(bytes / KiB).toFixed(1)} KiB`;
}

function table(header, rows) {
  const line = (cells) => `| ${cells.join(' | ')} |`;
  return [line(header), line(header.map((_, i) => (i === 0 ? '---' : '---:'))), ...rows.map(line)]
      .join('\n');
}

function inputTable(input, tools, results) {
  const subject = results.parvane?.[input.name];
  const rows = tools.filter((tool) => results[tool.name]).map((tool) => {
    const result = results[tool.name][input.name];
    if (!result || result.skipped || result.error) {
      return [tool.label, result?.skipped ?? `failed: ${result?.error}`, '', '', '', '', ''];
    }
    const ratio = subject?.msPerDocument ? times(result.msPerDocument / subject.msPerDocument) : '';
    const rounds = result.warmupCounted ? `${result.rounds}†` : String(result.rounds);
    return [tool.label, fixed(result.msPerDocument, 3), fixed(result.mibPerSecond, 1), ratio,
            result.peakMiB.toFixed(0), `+${Math.max(0, result.growthMiB).toFixed(0)}`, rounds];
  });
  const title = `#### ${input.label}: ${sizeText(input.bytes)}` +
                (input.documents.length > 1 ? `, ${sizeText(input.bytesPerDocument)} per document`
                                            : '');
  return `${title}\n\n${table(['tool', 'ms per document', 'MiB/s', 'time ÷ parvane',
                                'peak RSS MiB', 'growth MiB', 'rounds'], rows)}`;
}

// The parser alone, from parse_bench's JSON output: parvane's parser and gumbo's on the same bytes.
function parserTable(parseBench) {
  if (!parseBench) return null;
  const speed = (name) => parseBench.benchmarks.find((b) => b.name === name)?.bytes_per_second;
  const cases = [['corpus', 'BM_ParseCorpus', 'BM_GumboParseCorpus'],
                 ['1 MiB', 'BM_ParseGenerated/1048576', 'BM_GumboParseGenerated/1048576'],
                 ['10 MiB', 'BM_ParseGenerated/10485760', 'BM_GumboParseGenerated/10485760']];
  const rows = cases.filter(([, ours]) => speed(ours)).map(([label, ours, gumbo]) => {
    const mib = (value) => (value ? (value / KiB / KiB).toFixed(1) : 'not built');
    const ratio = speed(gumbo) ? times(speed(ours) / speed(gumbo)) : '';
    return [label, mib(speed(ours)), mib(speed(gumbo)), ratio];
  });
  if (rows.length === 0) return null;
  return `#### HTML parser alone (C++, parse_bench)\n\n` +
         table(['input', 'parvane MiB/s', 'gumbo MiB/s', 'parvane ÷ gumbo speed'], rows);
}

// Merging, from merge_bench: 8,000 declarations against 1,000 (8 when linear) and the fitted order.
function mergeGrowth(mergeBench) {
  const time = (count) => mergeBench?.benchmarks.find((b) => b.name === `BM_MergeDeclarations/${count}`)
      ?.real_time;
  if (!time(1000) || !time(8000)) return null;
  const bigO = mergeBench.benchmarks.find((b) => b.name === 'BM_MergeDeclarations_BigO')?.big_o;
  return { ratio: time(8000) / time(1000), bigO };
}

// Growth per 10 times the bytes from two of scaling_bench's runs of one template: the ratio of
// their time per byte, times 10 (linear cost gives 10).
function cppGrowth(scalingBench, kind, template, small, large) {
  const speed = (size) => scalingBench?.benchmarks
      .find((b) => b.name === `${kind}/${template}/${size}`)?.bytes_per_second;
  return speed(small) && speed(large) ? (10 * speed(small)) / speed(large) : null;
}

const cppSizes = [[102400, 1048576, '1 MiB ÷ 100 KiB'], [1048576, 10485760, '10 MiB ÷ 1 MiB']];

// The targets of scaling over threads, growth per template and the CSS work over the parse.
function scalingTargets(add, { results, cpp, scaling, growth, wasmRatio }) {
  const ms = (tool, input) => results[tool]?.[input]?.msPerDocument;
  for (const pool of scaling?.pools ?? []) {
    if (pool.inFlight === 1) {
      add('inlineAsync() one in flight ÷ inline() ≥ 0.9', pool.ratio, (v) => v >= 0.9);
    } else if ([2, 4, 8].includes(pool.inFlight)) {
      add(`inlineAsync() ${pool.inFlight} in flight, pool of ${pool.inFlight}: ÷ (N × inline()) ≥ 0.75`,
          pool.efficiency, (v) => v >= 0.75, (v) => v.toFixed(2));
    }
  }
  for (const worker of scaling?.workers ?? []) {
    if ([2, 4, 8].includes(worker.count)) {
      add(`${worker.count} worker_threads ÷ (N × one) ≥ 0.8`, worker.efficiency, (v) => v >= 0.8,
          (v) => v.toFixed(2));
    }
  }
  for (const { template, sizes, steps } of growth ?? []) {
    steps.forEach((step, i) => {
      const label = i === 0 ? '1 MiB ÷ 100 KiB' : '10 MiB ÷ 1 MiB';
      add(`${template} inline() ${label}, per 10× ≤ 11`, step.inline, (v) => v <= 11);
      add(`${template} floor ${label}, per 10× ≤ 11`, step.floor, (v) => v <= 11);
    });
    for (const row of sizes) {
      add(`${template} inline ÷ floor at ${sizeText(row.bytes)} ≤ 1.4`, row.inlineMs / row.floorMs,
          (v) => v <= 1.4);
    }
  }
  const scalingBench = cpp.scaling_bench;
  for (const { template } of growth ?? []) {
    for (const [kind, which] of [['BM_InlineScaled', 'inline'], ['BM_ParseSerializeScaled', 'floor']]) {
      for (const [small, large, label] of cppSizes) {
        const value = cppGrowth(scalingBench, kind, template, small, large);
        if (value != null) add(`C++ ${template} ${which} ${label}, per 10× ≤ 11`, value, (v) => v <= 11);
      }
    }
  }
  add('inline ÷ floor on the corpus ≤ 1.4',
      ms('parvane', 'corpus') && ms('parvane-floor', 'corpus')
        ? ms('parvane', 'corpus') / ms('parvane-floor', 'corpus') : null, (v) => v <= 1.4);
  const parseSpeed = (name) => cpp.parse_bench?.benchmarks.find((b) => b.name === name)?.bytes_per_second;
  for (const [label, name] of [['1 MiB', 'BM_ParseGenerated/1048576'], ['10 MiB', 'BM_ParseGenerated/10485760']]) {
    const speed = parseSpeed(name);
    add(`C++ parser on ${label} ≥ 500 MiB/s`, speed ? speed / KiB / KiB : null, (v) => v >= 500,
        (v) => `${v.toFixed(0)} MiB/s`);
  }
  // Both backends timed in turn in one process (bench/wasm_ratio.js) where that ran; else the
  // two workers of the side-by-side run, timed apart.
  add('WebAssembly ÷ native on the corpus ≤ 1.5',
      wasmRatio?.totalRatio ?? (ms('parvane-wasm', 'corpus') && ms('parvane', 'corpus')
        ? ms('parvane-wasm', 'corpus') / ms('parvane', 'corpus') : null), (v) => v <= 1.5);
}

function targets(inputs, results, mergeBench, extra) {
  const ms = (tool, input) => results[tool]?.[input]?.msPerDocument;
  const ratio = (a, b) => (a && b ? a / b : null);
  const rows = [];
  const add = (target, value, met, format = times) => {
    rows.push([target, value == null ? 'not measured' : format(value),
               value == null ? '' : met(value) ? 'met' : '**not met**']);
  };
  add('juice ÷ parvane on the corpus ≥ 100', ratio(ms('juice', 'corpus'), ms('parvane', 'corpus')),
      (v) => v >= 100);
  for (const [name, label] of [['corpus', 'the corpus'], ['scaled-100k', '100 KiB'],
                               ['scaled-1m', '1 MiB'], ['scaled-10m', '10 MiB']]) {
    add(`douceur ÷ parvane on ${label} ≥ 30`, ratio(ms('douceur', name), ms('parvane', name)),
        (v) => v >= 30);
  }
  add('parvane ÷ its floor on the corpus ≤ 2',
      ratio(ms('parvane', 'corpus'), ms('parvane-floor', 'corpus')), (v) => v <= 2);
  for (const tool of ['parvane', 'parvane-floor']) {
    const which = tool === 'parvane' ? 'inline' : 'floor';
    add(`${which}: 10 MiB ÷ 1 MiB ≤ 11`, ratio(ms(tool, 'scaled-10m'), ms(tool, 'scaled-1m')),
        (v) => v <= 11);
    add(`${which}: 1 MiB ÷ 100 KiB ≤ 11`, ratio(ms(tool, 'scaled-1m'), ms(tool, 'scaled-100k')),
        (v) => v <= 11);
  }
  const tenMiB = inputs.find((input) => input.name === 'scaled-10m');
  const growth = results.parvane?.['scaled-10m']?.growthMiB;
  add('parvane memory growth at 10 MiB ÷ input < 8',
      growth == null ? null : growth / (tenMiB.bytes / KiB / KiB), (v) => v < 8);
  const merge = mergeGrowth(mergeBench);
  if (merge) {
    // The fitted order judges linearity better than one ratio, which noise can push past 8.
    const linear = (v) => (merge.bigO ? ['(1)', 'lgN', 'N'].includes(merge.bigO) : v <= 8);
    add('merging: 8,000 ÷ 1,000 declarations, linear', merge.ratio, linear,
        (v) => `${times(v)}${merge.bigO ? ` (fits ${merge.bigO})` : ''}`);
  }
  scalingTargets(add, { results, ...extra });
  const heavy = ratio(ms('parvane', 'heavy'), ms('parvane', 'scaled-1m'));
  if (heavy) rows.push(['parvane: 2,000 rules ÷ template alone at 1 MiB (for reference)', times(heavy), '']);
  return `#### Targets\n\n${table(['target', 'this run', ''], rows)}`;
}

function markdown({ inputs, tools, results, unavailable, schedule, cpp, scaling, growth,
                    wasmRatio }) {
  const notRun = Object.entries(unavailable)
      .map(([name, reason]) => `- ${tools.find((tool) => tool.name === name).label}: ${reason}`);
  const notes = [
    `Medians over the rounds of each (tool, input); a round runs every document of the input ` +
        `once. MiB/s counts the input's bytes. † marks a single cold round (no warm-up), given ` +
        `to a tool whose round takes over ${(schedule.capMs / schedule.minRounds / 1000).toFixed(1)} ` +
        `s. Slow tools are not started on an input they would need over ${schedule.skipMs / 1000} ` +
        `s for (judged from their time per byte on the last scaled input), and are stopped ` +
        `after ${schedule.requestTimeoutMs / 1000} s. ` +
        `Peak RSS is the worker process's high-water mark during that input (reset once the ` +
        `worker has read the documents); growth is that peak less the resident size then.`,
  ];
  if (notRun.length) notes.push(`Not run here:\n${notRun.join('\n')}`);
  return [...inputs.map((input) => inputTable(input, tools, results)), parserTable(cpp.parse_bench),
          targets(inputs, results, cpp.merge_bench, { cpp, scaling, growth, wasmRatio }),
          ...notes]
      .filter(Boolean)
      .join('\n\n');
}

module.exports = { markdown };
