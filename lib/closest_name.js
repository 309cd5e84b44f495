'use strict';
// The known name closest to a misspelt one, for messages that suggest it.

// The edit distance of two names, letter case aside.
function distance(a, b) {
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  let previous = Array.from({ length: y.length + 1 }, (_, index) => index);
  for (let i = 1; i <= x.length; i++) {
    const row = [i];
    for (let j = 1; j <= y.length; j++) {
      row.push(Math.min(previous[j] + 1, row[j - 1] + 1,
                        previous[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1)));
    }
    previous = row;
  }
  return previous[y.length];
}

function closestName(name, known) {
  return known.reduce((best, candidate) =>
    (distance(name, candidate) < distance(name, best) ? candidate : best));
}

module.exports = { closestName };
