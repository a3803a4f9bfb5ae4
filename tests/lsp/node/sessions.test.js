'use strict';
// The Node client as an editor: the example, the mistakes file and a
// directory with every code opened, edited and read (diagnostics, hovers,
// quick fixes) in each position encoding; check_report.py compares all of
// it with the command line's output for the same text.

const test = require('node:test');
const { after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');
const {
  Session, bytesLike, checkReport, commandLine, copyDir, editorText, everyCodeDirectory, scratch,
  sourceDir, uriOf,
} = require('./client.js');

after(() => require('./client.js').killAll());

const ENTRY_CODES = new Set(['name-without-xml', 'name-after-xml', 'empty-declaration-name',
  'duplicate-declaration', 'skipped-entry']);

// Files an editor cannot hold as text: UTF-16 with a surrogate alone.
const NOT_TEXT = new Set(['invalid-unpaired-surrogate.xml']);

// The offers of positionEncoding that give each encoding.
const offers = [
  { name: 'utf-16', capabilities: {} },
  { name: 'utf-8', capabilities: { general: { positionEncodings: ['utf-8', 'utf-16'] } } },
  { name: 'utf-32', capabilities: { general: { positionEncodings: ['utf-32'] } } },
];

const severity = { 'number-octal': 'error' };

// Text that puts characters outside the BMP, tabs and CRLF line ends before
// and inside what the diagnostics point at.
function awkward(text) {
  return text
    .replace('NiceName="Switched on"', 'NiceName="\u{1F4A1} Switched\ton \u{1F50C}"')
    .replace('<Boolean NiceName="On or off">true', '<Boolean\tNiceName="\u{1F7E2}/\u{1F534}">yes \u{1F600}')
    .replace(/\n/g, '\r\n');
}

for (const offer of offers) {
  test(`an editor's session in ${offer.name} reads what the command line says`, async () => {
    const root = scratch(`session-${offer.name}`);
    const session = await Session.start({
      capabilities: offer.capabilities, initializationOptions: { severity },
    });
    assert.strictEqual(session.encoding, offer.name);
    const report = {
      client: `node ${offer.name}`, encoding: offer.name, severity: ['number-octal=error'],
      states: [], entries: [],
    };
    try {
      // The example application: every file open, then one edited.
      const lights = copyDir(path.join(sourceDir, 'example', 'lights'), path.join(root, 'lights'));
      for (const name of fs.readdirSync(lights).sort()) {
        const file = path.join(lights, name);
        const diagnostics = await session.open(file);
        assert.deepStrictEqual(diagnostics, [], name);
        report.states.push(await session.state(uriOf(file), diagnostics, { onDisk: true }));
      }
      const lamp = uriOf(path.join(lights, 'lamp.xml'));
      const edited = session.texts.get(lamp)
        .replace('<Boolean NiceName="On or off">0', '<Boolean NiceName="On or off">false')
        .replace('<Integer NiceName="Percent">100', '<Integer NiceName="Percent">0100');
      report.states.push(await session.state(lamp, await session.change(lamp, edited)));

      // The mistakes file as it is, then with awkward characters and line ends.
      const mistakesDir = copyDir(path.join(sourceDir, 'example', 'mistakes'), path.join(root, 'mistakes'));
      const mistakes = path.join(mistakesDir, 'lamp.xml');
      const uri = uriOf(mistakes);
      report.states.push(await session.state(uri, await session.open(mistakes), { onDisk: true }));
      const awkwardText = awkward(session.texts.get(uri));
      report.states.push(await session.state(uri, await session.change(uri, awkwardText)));
      // A suppression comment before a warning's element: an unused code
      // and an unknown one, each removed on its own, and "ignore CODE here"
      // adds the element's code to it.
      const integer = '    <Integer NiceName="Percent">050';
      assert.ok(session.texts.get(uri).includes(integer));
      const suppressed = session.texts.get(uri).replace(integer,
        '    <!-- event-declaration-validate: ignore duplicate-key, no-such-code -->\r\n' + integer);
      report.states.push(await session.state(uri, await session.change(uri, suppressed)));

      // The directory with every code: half of its files open.
      const events = everyCodeDirectory(root);
      const names = fs.readdirSync(events).sort();
      const open = new Set();
      names.forEach((name, i) => {
        const file = path.join(events, name);
        if (i % 2 === 0 && fs.statSync(file).isFile() && !NOT_TEXT.has(name)) open.add(name);
      });
      for (const name of open) {
        const file = path.join(events, name);
        const bytes = fs.readFileSync(file);
        const diagnostics = await session.open(file);
        const text = editorText(bytes);
        const same = bytesLike(bytes, text).equals(bytes);
        report.states.push(await session.state(uriOf(file), diagnostics, {
          onDisk: same, encode: (t) => bytesLike(bytes, t),
        }));
      }
      // The directory checks of the files that are not open, under their URIs.
      const expected = new Set(commandLine(['--severity', 'number-octal=error', events])
        .filter((d) => ENTRY_CODES.has(d.code) && !open.has(path.basename(d.file)))
        .map((d) => uriOf(d.file)));
      assert.ok(expected.size > 0);
      for (const fileUri of expected) {
        const published = await session.diagnosticsOf(fileUri);
        assert.strictEqual(published.version, undefined, fileUri);
        report.entries.push({ file: fileURLToPath(fileUri), diagnostics: published.diagnostics });
      }
      const latest = new Map();
      for (const p of session.published) {
        if (p.version === undefined) latest.set(fileURLToPath(p.uri), p);
      }
      const expectedPaths = new Set([...expected].map((u) => fileURLToPath(u)));
      for (const [file, p] of latest) {
        if (p.diagnostics.length > 0) {
          assert.ok(expectedPaths.has(file), `${file}: published, but the command line has nothing`);
        }
      }
      assert.strictEqual(await session.stop(), 0, session.stderr);
    } finally {
      session.kill();
    }
    const checked = checkReport(report, `node-${offer.name}`);
    assert.ok(checked.passed, checked.out);
    fs.rmSync(root, { recursive: true, force: true });
  });
}
