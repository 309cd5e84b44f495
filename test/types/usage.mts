// Compiled (not run) by test/js/types.test.js: the package's types cover both module systems and
// every exported function and option.
import parvane, {
  inline,
  inlineAsync,
  inlineFragment,
  inlineFragmentAsync,
  inlineFragmentReport,
  inlineFragmentReportAsync,
  inlineReport,
  inlineReportAsync,
  toPlainText,
  version,
} from 'parvane';
import type { Options, ParvaneError, ParvaneErrorCode } from 'parvane';

const options: Options = {
  keepAtRules: true,
  cache: { size: 4 },
  totalTimeout: 500,
  signal: new AbortController().signal,
  invalidStyleAttributes: 'keep',
  keepUninlinable: true,
  codeBlocks: ['handlebars', { start: '[[', end: ']]' }],
  applyAttributes: true,
  resolveCssVariables: true,
  maxTreeNodesPerInputByte: 8,
  validateValues: true,
};
const html: string = inline('<p>x', options);
const fragment: string = inlineFragment('<p>x', 'p{color:red}');
const later: Promise<string> = inlineAsync('<p>x');
const laterFragment: Promise<string> = inlineFragmentAsync('<p>x', '');
const { report } = inlineReport('<p>x');
const clipped: boolean = report.size.overGmailClip;
const suggestions: (string | undefined)[] = report.declarations.map((entry) => entry.suggestion);
const gmailNotes: string[] | undefined = report.emailSupport[0]?.notes.gmail;
const reported: Promise<{ html: string }> = inlineReportAsync('<p>x');
const fragmentSource: string = inlineFragmentReport('<p>x', 'p{}').report.unmatched[0]?.source.type ?? '';
const reportedFragment: Promise<{ html: string }> = inlineFragmentReportAsync('<p>x', '', {
  plainText: true,
});
const code: ParvaneErrorCode = 'StringExpected';
function codeOf(error: ParvaneError): ParvaneErrorCode {
  return error.code;
}
export { html, fragment, later, laterFragment, report, clipped, suggestions, gmailNotes, reported, fragmentSource, reportedFragment, code, codeOf, version, parvane };

import juice from 'parvane/juice';

const juiced: string = juice('<p>x', { preserveMediaQueries: false, resolveCSSVariables: true });
const content: string = juice.inlineContent('<p>x', 'p{color:red}', { xmlMode: false });
juice.juiceResources('<p>x', { webResources: { relativeTo: '.' } },
                     (error: Error | null, out?: string) => out ?? error);
juice.juiceFile('page.html', {}, () => undefined);
juice.codeBlocks.MINE = { start: '[[', end: ']]' };

const text: string = toPlainText('<p>x', { wordwrap: 0 });
const withText: string | undefined = inlineReport('<p>x', { plainText: { wordwrap: 60 } }).text;
