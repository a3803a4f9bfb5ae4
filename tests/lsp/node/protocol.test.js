'use strict';
// The protocol as the Node client sees it: the lifecycle and its errors,
// framing and JSON the server cannot read, positionEncoding negotiation, the
// settings, the latest text winning, documents closed and files not open,
// editor texts in other encodings, and hostile URIs.

const test = require('node:test');
const { after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {
  Session, Waiters, bounded, commandLine, copyDir, lsp, sameUri, scratch, sourceDir, spawnServer, uriOf,
} = require('./client.js');

after(() => require('./client.js').killAll());

// The server driven by hand: raw bytes in, frames out.
class Raw {
  constructor() {
    this.child = spawnServer();
    this.out = Buffer.alloc(0);
    this.stderr = '';
    this.frames = [];
    this.waiters = new Waiters();
    this.child.stdout.on('data', (d) => {
      this.out = Buffer.concat([this.out, d]);
      this.parse();
    });
    this.child.stderr.on('data', (d) => { this.stderr += d; });
    this.child.stdin.on('error', () => {});
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
  }

  // Every byte of standard output must be a frame.
  parse() {
    for (;;) {
      const end = this.out.indexOf('\r\n\r\n');
      if (end < 0) return;
      const header = this.out.subarray(0, end).toString('latin1');
      const m = /^Content-Length: (\d+)$/.exec(header);
      assert.ok(m, `standard output holds something other than a frame: ${JSON.stringify(header)}`);
      const length = Number(m[1]);
      if (this.out.length < end + 4 + length) return;
      this.frames.push(JSON.parse(this.out.subarray(end + 4, end + 4 + length).toString('utf8')));
      this.out = this.out.subarray(end + 4 + length);
      this.waiters.wake();
    }
  }

  write(bytes) {
    this.child.stdin.write(bytes);
  }

  send(message) {
    const body = Buffer.from(JSON.stringify(message), 'utf8');
    this.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
  }

  // The first frame from |from| on for which |test| holds.
  frame(test, what, from = 0) {
    return this.waiters.until(() => this.frames.slice(from).find(test), what);
  }

  answer(id) {
    return this.frame((f) => f.id === id && f.method === undefined, `answer to ${id}`);
  }

  async request(id, method, params) {
    this.send({ jsonrpc: '2.0', id, method, params });
    return this.answer(id);
  }

  initialize(id = 1, params = { processId: null, rootUri: null, capabilities: {} }) {
    return this.request(id, 'initialize', params);
  }

  // The exit status once standard input is closed, or the server exits.
  async status(close = true) {
    if (close) this.child.stdin.end();
    return bounded(this.exited, 'exit');
  }
}

test('the lifecycle: requests before initialize, shutdown and exit, and the exit status', async (t) => {
  await t.test('a request before initialize is refused; a notification is dropped', async () => {
    const raw = new Raw();
    const hover = await raw.request(1, 'textDocument/hover', {
      textDocument: { uri: 'file:///x.xml' }, position: { line: 0, character: 0 },
    });
    assert.strictEqual(hover.error.code, -32002);
    raw.send({ jsonrpc: '2.0', method: 'textDocument/didOpen', params: {
      textDocument: { uri: 'file:///dropped.xml', languageId: 'xml', version: 1, text: '<x/>' } } });
    const init = await raw.initialize(2);
    assert.ok(init.result.capabilities);
    // The document opened before is none: a hover there finds nothing, and
    // nothing was published for it.
    const after = await raw.request(3, 'textDocument/hover', {
      textDocument: { uri: 'file:///dropped.xml' }, position: { line: 0, character: 0 } });
    assert.strictEqual(after.result, null);
    assert.ok(!raw.frames.some((f) => f.method === 'textDocument/publishDiagnostics'));
    raw.send({ jsonrpc: '2.0', id: 4, method: 'initialize', params: { capabilities: {} } });
    assert.strictEqual((await raw.answer(4)).error.code, -32600);
    assert.strictEqual(await raw.status(), 1);
  });

  const endings = [
    { name: 'shutdown then exit', steps: ['shutdown', 'exit'], status: 0 },
    { name: 'exit without shutdown', steps: ['exit'], status: 1 },
    { name: 'standard input closed after shutdown', steps: ['shutdown'], status: 1 },
    { name: 'standard input closed', steps: [], status: 1 },
    { name: 'exit before initialize', steps: ['exit'], status: 1, uninitialized: true },
  ];
  for (const ending of endings) {
    await t.test(`${ending.name}: status ${ending.status}`, async () => {
      const raw = new Raw();
      if (!ending.uninitialized) await raw.initialize();
      for (const step of ending.steps) {
        if (step === 'shutdown') {
          const answer = await raw.request(9, 'shutdown');
          assert.strictEqual(answer.result, null);
          // After shutdown a request is invalid.
          assert.strictEqual((await raw.request(10, 'textDocument/hover', {})).error.code, -32600);
        } else {
          raw.send({ jsonrpc: '2.0', method: 'exit' });
        }
      }
      const exitSent = ending.steps.includes('exit');
      assert.strictEqual(await raw.status(!exitSent), ending.status, raw.stderr);
    });
  }
});

test('errors of the protocol, and framing it cannot read on', async (t) => {
  const cases = [
    { name: 'an unknown request', send: { jsonrpc: '2.0', id: 5, method: 'no/such' }, code: -32601 },
    { name: 'JSON that is no message', bytes: '[1,2]', code: -32600 },
    { name: 'a message without jsonrpc', send: { id: 5, method: 'shutdown' }, code: -32600 },
    { name: 'an id that is an object', send: { jsonrpc: '2.0', id: {}, method: 'shutdown' }, code: -32600 },
    { name: 'params that are a number', send: { jsonrpc: '2.0', id: 5, method: 'shutdown', params: 3 }, code: -32600 },
    { name: 'text that is not JSON', bytes: '{"jsonrpc": "2.0", "id": 5, ', code: -32700 },
    { name: 'bytes that are not UTF-8', bytes: Buffer.from([0x7b, 0xff, 0xfe, 0x7d]), code: -32700 },
    { name: 'hover without a position', send: { jsonrpc: '2.0', id: 5, method: 'textDocument/hover',
      params: { textDocument: { uri: 'file:///a.xml' } } }, result: null },
    { name: 'code actions without a range', send: { jsonrpc: '2.0', id: 5, method: 'textDocument/codeAction',
      params: { textDocument: { uri: 'file:///a.xml' } } }, code: -32602 },
    { name: 'hover without a document', send: { jsonrpc: '2.0', id: 5, method: 'textDocument/hover',
      params: {} }, code: -32602 },
  ];
  for (const c of cases) {
    await t.test(`${c.name}: ${c.code ?? 'null'}`, async () => {
      const raw = new Raw();
      await raw.initialize();
      const before = raw.frames.length;
      if (c.send) raw.send(c.send);
      else {
        const body = Buffer.from(c.bytes);
        raw.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
      }
      const answer = await raw.frame((f) => f.id !== undefined && f.id !== 1, 'an answer', before);
      if (c.code !== undefined) {
        assert.strictEqual(answer.error.code, c.code, JSON.stringify(answer));
      } else {
        assert.deepStrictEqual(answer.result, c.result);
      }
      // The server reads on: an unknown notification is ignored, and the
      // next request answered.
      raw.send({ jsonrpc: '2.0', method: 'no/such/notification', params: {} });
      raw.send({ jsonrpc: '2.0', method: '$/cancelRequest', params: { id: 1 } });
      assert.strictEqual((await raw.request(20, 'shutdown')).result, null);
      raw.send({ jsonrpc: '2.0', method: 'exit' });
      assert.strictEqual(await raw.status(false), 0, raw.stderr);
    });
  }

  await t.test('Content-Length counts bytes; frames split anywhere or together are read', async () => {
    const raw = new Raw();
    const init = Buffer.from(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize',
      params: { capabilities: {} } }));
    const text = '<?xml version="1.0"?>\n<!-- é ü 😀 -->\n<Declaration><Item><Key>k</Key><Boolean>ja</Boolean></Item></Declaration>\n';
    const open = Buffer.from(JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/didOpen',
      params: { textDocument: { uri: 'untitled:one', languageId: 'xml', version: 7, text } } }));
    const frame = (b) => Buffer.concat([Buffer.from(`Content-Length: ${b.length}\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n`), b]);
    const all = Buffer.concat([frame(init), frame(open)]);
    // Byte by byte, across the header, the body and the multi-byte characters.
    for (const byte of all) raw.write(Buffer.from([byte]));
    await raw.answer(1);
    const published = await raw.frame((f) => f.method === 'textDocument/publishDiagnostics', 'diagnostics');
    assert.strictEqual(published.params.version, 7);
    assert.deepStrictEqual(published.params.diagnostics.map((d) => d.code), ['boolean-not-0-or-1']);
    assert.strictEqual(await raw.status(), 1);
  });

  const broken = [
    { name: 'a header without Content-Length', bytes: 'Content-Type: x\r\n\r\n{}' },
    { name: 'a Content-Length that is no number', bytes: 'Content-Length: 12a\r\n\r\n{}' },
    { name: 'a header line without a colon', bytes: 'Content-Length 2\r\n\r\n{}' },
    { name: 'two Content-Lengths that differ', bytes: 'Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}' },
    { name: 'a header without its end', bytes: `Content-Length: 2\r\n${'X-Long: y\r\n'.repeat(1000)}` },
    { name: 'input that ends inside a body', bytes: 'Content-Length: 100\r\n\r\n{"jsonrpc"', end: true },
  ];
  for (const b of broken) {
    await t.test(`${b.name}: the server stops cleanly with status 1`, async () => {
      const raw = new Raw();
      await raw.initialize();
      raw.write(b.bytes);
      if (b.end) raw.child.stdin.end();
      assert.strictEqual(await raw.status(false), 1);
      assert.match(raw.stderr, /cannot be read on/);
    });
  }

  await t.test('a body larger than the server reads is dropped, refused, and the stream read on', async () => {
    const raw = new Raw();
    await raw.initialize();
    const size = 64 * 1024 * 1024 + 1;
    raw.write(`Content-Length: ${size}\r\n\r\n`);
    const chunk = Buffer.alloc(1024 * 1024, 0x20);
    for (let sent = 0; sent < size; sent += chunk.length) {
      const part = chunk.subarray(0, Math.min(chunk.length, size - sent));
      if (!raw.child.stdin.write(part)) await new Promise((r) => raw.child.stdin.once('drain', r));
    }
    const refused = await raw.frame((f) => f.error !== undefined, 'the refusal');
    assert.strictEqual(refused.id, null);
    assert.strictEqual(refused.error.code, -32600);
    assert.strictEqual((await raw.request(5, 'shutdown')).result, null);
    raw.send({ jsonrpc: '2.0', method: 'exit' });
    assert.strictEqual(await raw.status(false), 0);
  });
});

test('positionEncoding: utf-8 or utf-32 when offered, utf-16 otherwise', async () => {
  const offers = [
    [undefined, 'utf-16'], [['utf-16'], 'utf-16'], [['utf-8'], 'utf-8'], [['utf-16', 'utf-8'], 'utf-8'],
    [['utf-32'], 'utf-32'], [['utf-32', 'utf-8'], 'utf-8'], [['latin-1', 7], 'utf-16'], [[], 'utf-16'],
  ];
  for (const [offered, chosen] of offers) {
    const session = await Session.start({
      capabilities: offered === undefined ? {} : { general: { positionEncodings: offered } } });
    assert.strictEqual(session.initializeResult.capabilities.positionEncoding, chosen, JSON.stringify(offered));
    // A character outside the BMP before the place moves it by 2, 4 or 1.
    const diagnostics = await session.open('untitled:encoding',
      '<Declaration><Item><Key>\u{1F600}</Key><Boolean>x</Boolean></Item></Declaration>');
    const start = diagnostics[0].range.start.character;
    const width = { 'utf-16': 2, 'utf-8': 4, 'utf-32': 1 }[chosen];
    assert.strictEqual(start, '<Declaration><Item><Key>'.length + width + '</Key><Boolean>'.length);
    assert.strictEqual(await session.stop(), 0);
  }
});

test('settings: initializationOptions, then didChangeConfiguration; what is wrong is shown', async () => {
  const text = '<Declaration><Item><Key>k</Key><Integer>010</Integer><Tag>a</Tag><Tag>a</Tag></Item></Declaration>';
  const session = await Session.start({ initializationOptions: {
    severity: { 'number-octal': 'error', 'no-such-code': 'off', 'duplicate-tag': 'loud', 'key-attribute': 'off', 'item-without-key': 3 },
  } });
  const shown = await session.waitFor(() => (session.messages.length >= 4 ? session.messages : undefined), 'messages');
  const said = shown.map((m) => m.message).join('\n');
  for (const word of ['no-such-code', 'loud', 'key-attribute', 'item-without-key']) assert.match(said, new RegExp(word));
  const levels = (ds) => ds.map((d) => `${d.code}=${d.severity}`);
  assert.deepStrictEqual(levels(await session.open('untitled:s', text)),
    ['number-octal=1', 'duplicate-tag=2']);
  const uri = 'untitled:s';
  const configurations = [
    // Under the section, the configuration's settings come after the
    // initialization options'.
    [{ 'event-declaration-validate': { severity: { 'duplicate-tag': 'error' } } }, ['number-octal=1', 'duplicate-tag=1']],
    [{ severity: { 'number-octal': 'off' } }, ['duplicate-tag=2']],
    // A new configuration replaces the last one.
    [{ other: 1 }, ['number-octal=1', 'duplicate-tag=2']],
    [{ severity: { 'number-octal': 'warning', 'duplicate-tag': 'off' } }, ['number-octal=2']],
  ];
  for (const [settings, expected] of configurations) {
    const before = session.published.length;
    await session.connection.sendNotification(lsp.DidChangeConfigurationNotification.type, { settings });
    const p = await session.waitFor(() => session.published.slice(before).find((q) => q.uri === uri), 'diagnostics');
    assert.deepStrictEqual(levels(p.diagnostics), expected, JSON.stringify(settings));
  }
  const before = session.messages.length;
  await session.connection.sendNotification(lsp.DidChangeConfigurationNotification.type,
    { settings: { severity: ['number-octal=off'] } });
  const message = await session.waitFor(() => session.messages[before], 'a message');
  assert.match(message.message, /"severity" must be an object/);
  assert.strictEqual(await session.stop(), 0);
});

test('the latest text wins: edits sent at once get the last one\'s diagnostics', async () => {
  const session = await Session.start();
  const uri = 'untitled:fast';
  const textOf = (i) =>
    `<Declaration><Item><Key>k</Key><Integer>0${i}</Integer>${'<Tag>t</Tag>'.repeat(i % 3)}</Item></Declaration>`;
  const codesOf = (i) => (i % 3 === 2 ? ['number-octal', 'duplicate-tag'] : ['number-octal']);
  await session.open(uri, '<Declaration/>');

  // Edits sent one by one, as an editor sends them: whether the server keeps
  // up with them depends on the machine, but never is older text checked
  // after newer, and the last text's diagnostics come.
  const edits = 200;
  for (let i = 1; i <= edits; i++) await session.change(uri, textOf(i), false);
  const last = await session.diagnosticsOf(uri, edits + 1);
  assert.deepStrictEqual(last.diagnostics.map((d) => d.code), codesOf(edits));
  const versions = session.published.filter((p) => p.uri === uri).map((p) => p.version);
  assert.deepStrictEqual(versions, [...versions].sort((a, b) => a - b));

  // Edits that are all waiting when the server reads the first: only the
  // last is checked. They go in one write, which the server's standard input
  // (a socket from Node) makes readable whole while it is one segment: under
  // 32 KiB.
  const burst = 100;
  const frames = [];
  for (let i = edits + 1; i <= edits + burst; i++) {
    const body = Buffer.from(JSON.stringify({
      jsonrpc: '2.0', method: 'textDocument/didChange',
      params: { textDocument: { uri, version: i + 1 }, contentChanges: [{ text: textOf(i) }] },
    }));
    frames.push(Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body);
  }
  const bytes = Buffer.concat(frames);
  assert.ok(bytes.length < 32768, `${bytes.length} bytes may not arrive whole`);
  const before = session.published.length;
  session.child.stdin.write(bytes);
  const newest = await session.diagnosticsOf(uri, edits + burst + 1);
  assert.deepStrictEqual(newest.diagnostics.map((d) => d.code), codesOf(edits + burst));
  assert.deepStrictEqual(session.published.slice(before).map((p) => p.version), [edits + burst + 1]);
  assert.strictEqual(await session.stop(), 0);
});

test('closing clears; files not open get their directory checks, cleared when they no longer hold', async () => {
  const root = scratch('entries');
  const app = copyDir(path.join(sourceDir, 'example', 'lights'), path.join(root, 'events'));
  fs.copyFileSync(path.join(app, 'lamp.xml'), path.join(app, 'lamp.xml~'));
  fs.copyFileSync(path.join(app, 'power.xml'), path.join(app, 'power.xml.bak'));
  const session = await Session.start();
  const lamp = uriOf(path.join(app, 'lamp.xml'));
  const backup = uriOf(path.join(app, 'lamp.xml~'));
  const power = uriOf(path.join(app, 'power.xml.bak'));
  await session.open(path.join(app, 'lamp.xml'));
  const codes = async (uri) => (await session.diagnosticsOf(uri)).diagnostics.map((d) => d.code);
  // What the command line says of a file's name and its directory.
  const entryCodes = (file) => commandLine([app]).filter((d) => d.file === path.join(app, file) &&
    ['name-after-xml', 'duplicate-declaration'].includes(d.code)).map((d) => d.code);
  assert.ok(entryCodes('lamp.xml~').includes('name-after-xml'));
  assert.deepStrictEqual(await codes(backup), entryCodes('lamp.xml~'));
  assert.deepStrictEqual(await codes(power), entryCodes('power.xml.bak'));
  // The directory is listed again at each check: the backup removed, its
  // diagnostics go at the next one.
  fs.rmSync(path.join(app, 'lamp.xml~'));
  const before = session.published.length;
  await session.connection.sendNotification(lsp.DidSaveTextDocumentNotification.type, { textDocument: { uri: lamp } });
  const cleared = await session.waitFor(() => session.published.slice(before).find((p) => sameUri(p.uri, backup)), 'backup cleared');
  assert.deepStrictEqual(cleared.diagnostics, []);
  // An open document's text decides for it: the editor's lamp.xml that is
  // not well-formed makes no name warning of the backup of power.xml wrong,
  // but an open power.xml.bak has its own text checked.
  await session.open(path.join(app, 'power.xml.bak'), '<Declaration><Item/></Declaration>');
  // Its name's, about the file as a whole, come first.
  assert.deepStrictEqual((await session.diagnosticsOf(power, 1)).diagnostics.map((d) => d.code),
    [...entryCodes('power.xml.bak'), 'item-without-key']);
  // Open now, it is published as a document, and the directory checks of it
  // as a file not open are not cleared over them.
  await session.hover(power, { line: 0, character: 0 });
  const latest = session.published.filter((p) => sameUri(p.uri, power)).pop();
  assert.strictEqual(latest.version, 1, JSON.stringify(latest));
  const closing = session.published.length;
  assert.deepStrictEqual(await session.close(power), []);
  // Closed, it is a file on disk again: its directory checks come back.
  const back = await session.waitFor(() => session.published.slice(closing)
    .find((p) => sameUri(p.uri, power) && p.diagnostics.length > 0), 'power.xml.bak again');
  assert.deepStrictEqual(back.diagnostics.map((d) => d.code), entryCodes('power.xml.bak'));
  assert.deepStrictEqual(await session.close(lamp), []);
  // The last document of the directory closed: nothing stays published.
  const cleared2 = await session.waitFor(() => {
    const last = session.published.filter((p) => sameUri(p.uri, power)).pop();
    return last.diagnostics.length === 0 ? last : undefined;
  }, 'power.xml.bak cleared');
  assert.deepStrictEqual(cleared2.diagnostics, []);
  assert.strictEqual(await session.stop(), 0);
  fs.rmSync(root, { recursive: true, force: true });
});

test('the editor\'s text is checked in the encoding its declaration names, with the disk\'s byte order mark', async () => {
  const root = scratch('encodings');
  const session = await Session.start();
  const latin1 = '<?xml version="1.0" encoding="ISO-8859-1"?>\n<Declaration><Item><Key>caf\u00e9</Key><Key>th\u00e9</Key></Item></Declaration>\n';
  const cases = [
    // The text as the file would be, against the command line on that file.
    { name: 'latin1.xml', disk: Buffer.from(latin1, 'latin1'), text: latin1 },
    { name: 'mark.xml', disk: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(latin1, 'latin1')]), text: latin1 },
    { name: 'utf16.xml', disk: Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(latin1.replace('ISO-8859-1', 'UTF-16'), 'utf16le')]),
      text: latin1.replace('ISO-8859-1', 'UTF-16') },
    { name: 'unknown.xml', disk: Buffer.from(latin1.replace('ISO-8859-1', 'x-no-such'), 'latin1'), text: latin1.replace('ISO-8859-1', 'x-no-such') },
  ];
  for (const c of cases) {
    const file = path.join(root, c.name);
    fs.writeFileSync(file, c.disk);
    const got = await session.open(file, c.text);
    const cli = commandLine([file]);
    assert.deepStrictEqual(got.map((d) => [d.code, d.message]), cli.map((d) => [d.code, d.message]), c.name);
  }
  // A character the encoding cannot write is checked as '?' and shown.
  const euro = path.join(root, 'euro.xml');
  const before = session.messages.length;
  const got = await session.open(euro, latin1.replace('th\u00e9', '\u20ac5'));
  assert.deepStrictEqual(got.map((d) => d.message), [
    'second Key in this Item: its name "?5" replaces "caf\u00e9" (line 2)']);
  const shown = await session.waitFor(() => session.messages[before], 'a message');
  assert.match(shown.message, /euro\.xml:2:40: .*ISO-8859-1/);
  assert.strictEqual(await session.stop(), 0);
  fs.rmSync(root, { recursive: true, force: true });
});

test('hostile URIs and texts are checked alone or not at all, never a crash', async () => {
  const session = await Session.start();
  const uris = ['file://elsewhere/etc/passwd', 'http://example.invalid/a.xml', 'file:///%00/a.xml',
    'file:///a%2Fb.xml', 'file:relative.xml', 'file:///%zz', '', 'file:///' + 'a/'.repeat(3000) + 'x.xml'];
  for (const uri of uris) {
    const diagnostics = await session.open(uri, '<Declaration><Item><Key>k</Key><Boolean>no</Boolean></Item></Declaration>');
    assert.deepStrictEqual(diagnostics.map((d) => d.code), ['boolean-not-0-or-1'], uri);
  }
  const texts = ['', '\u0000', '<'.repeat(100000), '<a>'.repeat(20000)];
  for (const [i, text] of texts.entries()) {
    const diagnostics = await session.open(`untitled:t${i}`, text);
    assert.deepStrictEqual(diagnostics.map((d) => d.code), ['load-failed'], JSON.stringify(text.slice(0, 20)));
  }
  // A surrogate alone, escaped in the JSON: json-glib 1.10 refuses the
  // message (a parse error, answered with a null id), older ones read it as
  // U+FFFD; either way the server reads on.
  await session.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
    textDocument: { uri: 'untitled:lone', languageId: 'xml', version: 1, text: '\ud800<Declaration/>' } });
  assert.deepStrictEqual((await session.open('untitled:after', '<Declaration/>')).map((d) => d.code), ['no-item']);
  const lone = session.published.find((p) => p.uri === 'untitled:lone');
  if (lone !== undefined) assert.deepStrictEqual(lone.diagnostics.map((d) => d.code), ['load-failed']);
  assert.strictEqual(await session.stop(), 0);
});
