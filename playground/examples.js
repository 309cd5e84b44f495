// The playground's examples, written for it.
export const examples = [
  {
    name: 'Welcome message',
    html: `<!DOCTYPE html>
<html>
<head>
  <meta charset="utf-8">
  <title>Welcome</title>
  <style>
    body { margin: 0; background: #f4f4f7; font-family: Arial, sans-serif; }
    .card { max-width: 480px; margin: 24px auto; padding: 24px; background: #ffffff; }
    h1 { color: #2f3133; font-size: 20px; }
    p { color: #51545e; line-height: 1.5; }
    .button { display: inline-block; padding: 10px 18px; background: #3869d4; color: #ffffff; }
    a.button:hover { background: #2b54b0; }
    .banner { color: #999999; }
    @media only screen and (max-width: 500px) { .card { margin: 0; } }
  </style>
</head>
<body>
  <div class="card">
    <h1>Welcome, Roya!</h1>
    <p>Every rule that applies to an element now lives in its <code>style</code> attribute.</p>
    <p style="font-style: italic">Declarations written on an element win over the stylesheet.</p>
    <a class="button" href="https://example.com/start">Get started</a>
  </div>
</body>
</html>
`,
  },
  {
    name: 'Receipt table',
    html: `<!DOCTYPE html>
<html>
<head>
  <style>
    table.receipt { width: 100%; border-collapse: collapse; font-family: Georgia, serif; }
    .receipt th { text-align: left; border-bottom: 2px solid #333; padding: 6px; }
    .receipt td { padding: 6px; border-bottom: 1px solid #ddd; }
    .receipt tr:nth-child(even) td { background: #f7f7f7; }
    .amount { text-align: right; white-space: nowrap; }
    .total td { font-weight: bold; border-top: 2px solid #333; }
    td::after { content: ""; }
  </style>
</head>
<body>
  <table class="receipt">
    <tr><th>Item</th><th class="amount">Price</th></tr>
    <tr><td>Notebook</td><td class="amount">$4.00</td></tr>
    <tr><td>Pencils (12)</td><td class="amount">$3.50</td></tr>
    <tr><td>Eraser</td><td class="amount">$0.75</td></tr>
    <tr class="total"><td>Total</td><td class="amount">$8.25</td></tr>
  </table>
</body>
</html>
`,
  },
  {
    name: 'Custom properties and nesting',
    html: `<!DOCTYPE html>
<html>
<head>
  <style>
    :root { --brand: #0b7a75; --space: 12px; }
    .notice { padding: var(--space); border-left: 4px solid var(--brand); }
    .notice {
      & h2 { color: var(--brand); margin: 0 0 4px; }
      & p { margin: 0; color: #333; }
    }
    .notice:focus-within { outline: 2px solid var(--brand); }
    @supports (display: grid) { .notice { display: grid; } }
  </style>
</head>
<body>
  <div class="notice">
    <h2>Maintenance on Sunday</h2>
    <p>The service is down from 02:00 to 03:00 UTC.</p>
  </div>
</body>
</html>
`,
    options: { resolveCssVariables: true, resolveNesting: true },
  },
];
