'use strict';
// The report of an inlineReport call as plain-text tables, for the command line: what the
// inliner dropped or found broken, then, client by client, the features the output uses that
// the client lacks or only partly has, with caniemail's notes.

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

function section(title, empty, header, rows) {
  return rows.length === 0 ? `${title}: ${empty}` : `${title}:\n${table(header, rows)}`;
}

function declarationPlace(entry) {
  if (entry.element !== undefined) return `style attribute of <${entry.element}> #${entry.elementIndex}`;
  return `${entry.selector} in ${sourceName(entry.source)}`;
}

const SUPPORT_WORDS = { n: 'no', a: 'partial' };

function formatReport(report) {
  const sections = [];
  sections.push(section('Dropped rules', 'none', ['rule', 'reason', 'source'],
    report.dropped.map((rule) => [rule.rule, rule.detail ? `${rule.reason} (${rule.detail})` : rule.reason,
                                  sourceName(rule.source)])));
  sections.push(section('Selectors that matched no element', 'none', ['selector', 'source'],
    report.unmatched.map((entry) => [entry.selector, sourceName(entry.source)])));
  sections.push(section('Declarations a browser ignores', 'none', ['problem', 'declaration', 'where'],
    report.declarations.map((entry) => [
      entry.kind === 'unknown-property'
        ? `unknown property${entry.suggestion ? ` (did you mean ${entry.suggestion}?)` : ''}`
        : 'invalid value',
      `${entry.property}: ${entry.value}`, declarationPlace(entry)])));
  const size = report.size;
  sections.push(`Size: ${size.bytes} bytes of HTML` +
                (size.overGmailClip ? ` (over ${size.gmailClipBytes}: Gmail clips the message)` : ''));
  for (const client of clients) {
    const lacking = report.emailSupport.filter((entry) => entry.clients[client.name] in SUPPORT_WORDS);
    sections.push(section(`${client.title}: features missing or partial`, 'none',
      ['feature', 'uses', 'support', 'notes'],
      lacking.map((entry) => [entry.name, entry.uses, SUPPORT_WORDS[entry.clients[client.name]],
                              (entry.notes[client.name] || []).join(' ')])));
  }
  for (const warning of report.warnings) sections.push(`Warning: ${warning}`);
  return `${sections.join('\n\n')}\n`;
}

module.exports = { formatReport };
