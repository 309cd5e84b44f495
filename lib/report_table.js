'use strict';
// The report of an inlineReport call as plain-text tables, for the command line.

const { clients } = require('./report.js');

function sourceName(source) {
  if (source.type === 'style') return `<style>[${source.index}]`;
  if (source.type === 'link') return source.href;
  return source.type;
}

// Columns padded to their widest cell; the last column is not padded.
function table(header, rows) {
  const widths = header.map((_, column) =>
    Math.max(...[header, ...rows].map((row) => String(row[column]).length)));
  const line = (row) => row
    .map((cell, column) => (column === row.length - 1 ? String(cell) : String(cell).padEnd(widths[column])))
    .join('  ')
    .trimEnd();
  return [line(header), ...rows.map(line)].join('\n');
}

const SUPPORT_WORDS = { y: 'yes', n: 'no', a: 'partial', u: '?' };

function formatReport(report) {
  const sections = [];
  sections.push(report.dropped.length === 0
    ? 'Dropped rules: none'
    : `Dropped rules:\n${table(['rule', 'reason', 'source'], report.dropped.map((rule) =>
      [rule.rule, rule.detail ? `${rule.reason} (${rule.detail})` : rule.reason,
       sourceName(rule.source)]))}`);
  sections.push(report.unmatched.length === 0
    ? 'Selectors that matched no element: none'
    : `Selectors that matched no element:\n${table(['selector', 'source'],
      report.unmatched.map((entry) => [entry.selector, sourceName(entry.source)]))}`);
  sections.push(report.emailSupport.length === 0
    ? 'Mail-client support: no missing or partial support found'
    : `Mail-client support (missing or partial):\n${table(
      ['feature', 'uses', ...clients.map((client) => client.title)],
      report.emailSupport.map((entry) => [
        entry.kind === 'at-rule' ? `@${entry.name}` : entry.name, entry.uses,
        ...clients.map((client) => SUPPORT_WORDS[entry.clients[client.name]])]))}`);
  return `${sections.join('\n\n')}\n`;
}

module.exports = { formatReport };
