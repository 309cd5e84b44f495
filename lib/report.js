'use strict';
// Completes the add-on's report with the mail-client support of what the inlined CSS uses.

const support = require('./email_support.js');

// The features of the generated table that a property or at-rule name stands for.
function featuresOf(table, name) {
  if (name.startsWith('--')) return support.properties['--*'] || [];
  return Object.hasOwn(table, name) ? table[name] : [];
}

// One entry per used property or at-rule whose support is missing ("n") or partial ("a") in at
// least one of the big clients, in the order of first use, properties first.
function emailSupportOf(report) {
  const entries = [];
  const seen = new Set();
  const add = (kind, table, use) => {
    for (const index of featuresOf(table, use.name)) {
      const [title, url, letters] = support.features[index];
      if (!/[na]/.test(letters)) continue;
      const key = `${kind} ${use.name} ${index}`;
      if (seen.has(key)) continue;
      seen.add(key);
      const clients = {};
      support.clients.forEach((client, i) => { clients[client.name] = letters[i]; });
      entries.push({ kind, name: use.name, uses: use.uses, feature: title, url, clients });
    }
  };
  for (const use of report.properties) add('property', support.properties, use);
  for (const use of report.atRules) add('at-rule', support.atRules, use);
  return entries;
}

// The add-on's `{ html, report }` with report.emailSupport added.
function withEmailSupport(result) {
  result.report.emailSupport = emailSupportOf(result.report);
  return result;
}

module.exports = { withEmailSupport, clients: support.clients };
