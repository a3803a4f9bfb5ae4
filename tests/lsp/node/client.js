'use strict';
// A scripted client of event-declaration-validate --lsp on the npm packages
// vscode-jsonrpc and vscode-languageserver-protocol: the tests' and the
// benchmark's. Every wait is bounded.

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fileURLToPath, pathToFileURL } = require('node:url');
const lsp = require('vscode-languageserver-protocol/node');

const validator = process.env.EDH_VALIDATOR;
const sourceDir = process.env.EDH_SOURCE_DIR;
// How long any one answer may take before a test fails.
const waitMs = Number(process.env.EDH_LSP_WAIT_MS || 15000);

function uriOf(file) {
  return pathToFileURL(file).href;
}

function sameUri(a, b) {
  if (a === b) return true;
  if (!a.startsWith('file:') || !b.startsWith('file:')) return false;
  try {
    return fileURLToPath(a) === fileURLToPath(b);
  } catch {
    return false;
  }
}

// Resolves with |promise|, or rejects after |ms| saying what was awaited.
function bounded(promise, what, ms = waitMs) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Index into |text| of an LSP position counted in |encoding|.
function indexOf(text, position, encoding) {
  const lineEnd = /\r\n|\r|\n/g;
  let at = 0;
  for (let line = 0; line < position.line; line++) {
    const m = lineEnd.exec(text);
    if (m === null) return text.length;
    at = m.index + m[0].length;
  }
  const end = (() => {
    lineEnd.lastIndex = at;
    const m = lineEnd.exec(text);
    return m === null ? text.length : m.index;
  })();
  let units = 0;
  while (at < end && units < position.character) {
    const code = text.codePointAt(at);
    const width = code > 0xffff ? 2 : 1;
    units += encoding === 'utf-8' ? Buffer.byteLength(String.fromCodePoint(code))
      : encoding === 'utf-32' ? 1 : width;
    at += width;
  }
  return at;
}

// The LSP position of index |at| of |text| in |encoding|.
function positionOf(text, at, encoding) {
  const before = text.slice(0, at);
  const lines = before.split(/\r\n|\r|\n/);
  const last = lines[lines.length - 1];
  let character = 0;
  for (const c of last) {
    character += encoding === 'utf-8' ? Buffer.byteLength(c) : encoding === 'utf-32' ? 1 : c.length;
  }
  return { line: lines.length - 1, character };
}

// |text| with the LSP TextEdits |edits| made.
function applyEdits(text, edits, encoding) {
  const spans = edits.map((e) => ({
    from: indexOf(text, e.range.start, encoding),
    to: indexOf(text, e.range.end, encoding),
    text: e.newText,
  }));
  spans.sort((a, b) => b.from - a.from);
  for (const s of spans) text = text.slice(0, s.from) + s.text + text.slice(s.to);
  return text;
}

// The bytes a text is written as when the file |like| is written so: after
// its UTF-8 byte order mark, in ISO-8859-1 when it declares that.
function bytesLike(like, text) {
  const mark = like[0] === 0xef && like[1] === 0xbb && like[2] === 0xbf;
  const latin1 = /encoding=["']ISO-8859-1["']/i.test(like.subarray(0, 100).toString('latin1'));
  const body = Buffer.from(text, latin1 ? 'latin1' : 'utf8');
  return mark ? Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), body]) : body;
}

// An editor's reading of a file's bytes: a byte order mark says the
// encoding and goes, else the declaration's ISO-8859-1 or US-ASCII, else
// UTF-8.
function editorText(bytes) {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) {
    return bytes.subarray(3).toString('utf8');
  }
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return bytes.subarray(2).toString('utf16le');
  if (bytes[0] === 0xfe && bytes[1] === 0xff) {
    const swapped = Buffer.from(bytes.subarray(2));
    swapped.swap16();
    return swapped.toString('utf16le');
  }
  const head = bytes.subarray(0, 100).toString('latin1');
  if (/encoding=["'](ISO-8859-1|US-ASCII)["']/i.test(head)) return bytes.toString('latin1');
  return bytes.toString('utf8');
}

// Those waiting for what a message may bring: each tries again at every
// message, within the bound.
class Waiters {
  constructor() {
    this.list = [];
  }

  wake() {
    for (const waiter of this.list.slice()) waiter();
  }

  // Resolves with the first value |test| gives that is not undefined.
  until(test, what) {
    return bounded(new Promise((resolve) => {
      const attempt = () => {
        const value = test();
        if (value === undefined) return;
        this.list = this.list.filter((w) => w !== attempt);
        resolve(value);
      };
      this.list.push(attempt);
      attempt();
    }), what);
  }
}

// Every server started, so that a failed test leaves none behind.
const servers = new Set();

function spawnServer(env) {
  const child = spawn(validator, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'], env: env || process.env });
  // A server that cannot start fails the test at once, not at its bounds.
  child.on('error', (error) => {
    throw new Error(`cannot start ${validator} --lsp: ${error.message}`);
  });
  servers.add(child);
  child.on('exit', () => servers.delete(child));
  return child;
}

// Kills the servers still running; for a test file's end.
function killAll() {
  for (const child of servers) child.kill('SIGKILL');
}

class Session {
  // Starts the server and initializes it.
  static async start({ capabilities = {}, initializationOptions, env } = {}) {
    const child = spawnServer(env);
    const session = new Session(child);
    session.initializeResult = await bounded(
      session.connection.sendRequest(lsp.InitializeRequest.type, {
        processId: process.pid,
        rootUri: null,
        capabilities,
        initializationOptions,
      }),
      'answer to initialize');
    session.encoding = session.initializeResult.capabilities.positionEncoding || 'utf-16';
    await session.connection.sendNotification(lsp.InitializedNotification.type, {});
    return session;
  }

  constructor(child) {
    this.child = child;
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    this.connection = lsp.createProtocolConnection(
      new lsp.StreamMessageReader(child.stdout), new lsp.StreamMessageWriter(child.stdin));
    // Every publication, in order, and the messages shown.
    this.published = [];
    this.messages = [];
    this.waiters = new Waiters();
    this.connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
      this.published.push(params);
      this.wake();
    });
    this.connection.onNotification(lsp.ShowMessageNotification.type, (params) => {
      this.messages.push(params);
      this.wake();
    });
    this.connection.onError(() => {});
    this.connection.listen();
    this.versions = new Map();
    this.texts = new Map();
  }

  wake() {
    this.waiters.wake();
  }

  // Resolves with the first value |test| gives that is not undefined,
  // trying again at each message.
  waitFor(test, what) {
    return this.waiters.until(test, what);
  }

  // The latest publication for |uri|, once one for |version| (or any, when
  // undefined) has come. "file:" URIs are the same when they name the same
  // path, however they are escaped.
  diagnosticsOf(uri, version) {
    return this.waitFor(() => {
      for (let i = this.published.length - 1; i >= 0; i--) {
        const p = this.published[i];
        if (!sameUri(p.uri, uri)) continue;
        if (version === undefined || p.version === version) return p;
        if (p.version !== undefined && p.version > version) return undefined;
      }
      return undefined;
    }, `diagnostics of ${uri} version ${version}`);
  }

  async open(file, text) {
    // An absolute path, or a URI as it is.
    const uri = file.startsWith('/') ? uriOf(file) : file;
    if (text === undefined) text = editorText(fs.readFileSync(file));
    this.versions.set(uri, 1);
    this.texts.set(uri, text);
    await this.connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'xml', version: 1, text },
    });
    return (await this.diagnosticsOf(uri, 1)).diagnostics;
  }

  // Sends the whole new text; waits for its diagnostics unless |wait| is false.
  async change(uri, text, wait = true) {
    const version = this.versions.get(uri) + 1;
    this.versions.set(uri, version);
    this.texts.set(uri, text);
    await this.connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version },
      contentChanges: [{ text }],
    });
    return wait ? (await this.diagnosticsOf(uri, version)).diagnostics : undefined;
  }

  async close(uri) {
    this.versions.delete(uri);
    this.texts.delete(uri);
    const before = this.published.length;
    await this.connection.sendNotification(lsp.DidCloseTextDocumentNotification.type,
      { textDocument: { uri } });
    return this.waitFor(() => {
      const p = this.published.slice(before).find((q) => sameUri(q.uri, uri));
      return p === undefined ? undefined : p.diagnostics;
    }, `diagnostics cleared for ${uri}`);
  }

  hover(uri, position) {
    return bounded(this.connection.sendRequest(lsp.HoverRequest.type,
      { textDocument: { uri }, position }), 'hover');
  }

  codeActions(uri, range, diagnostics = []) {
    return bounded(this.connection.sendRequest(lsp.CodeActionRequest.type,
      { textDocument: { uri }, range, context: { diagnostics } }), 'code actions');
  }

  // A report state of the open document |uri|: its diagnostics, the hover at
  // each diagnostic's start, and every quick fix with the text it makes.
  // |encode| gives the bytes a text is written as, when they are not UTF-8.
  async state(uri, diagnostics, { onDisk = false, encode } = {}) {
    const text = this.texts.get(uri);
    const state = {
      file: fileURLToPath(uri), text, on_disk: onDisk, diagnostics, hovers: [], actions: [],
    };
    if (encode !== undefined && !onDisk) state.written = encode(text).toString('base64');
    for (const d of diagnostics) {
      const hover = await this.hover(uri, d.range.start);
      if (hover !== null) state.hovers.push({ code: d.code, markdown: hover.contents.value });
      for (const action of await this.codeActions(uri, d.range, [d])) {
        if (action.diagnostics[0].code !== d.code) continue;
        const edited = applyEdits(text, action.edit.changes[uri], this.encoding);
        const fix = { code: d.code, message: d.message, title: action.title, text: edited };
        if (encode !== undefined) fix.written = encode(edited).toString('base64');
        state.actions.push(fix);
      }
    }
    return state;
  }

  // shutdown and exit: the exit status.
  async stop() {
    await bounded(this.connection.sendRequest(lsp.ShutdownRequest.type), 'answer to shutdown');
    await this.connection.sendNotification(lsp.ExitNotification.type);
    const { code } = await bounded(this.exited, 'exit');
    this.connection.dispose();
    return code;
  }

  kill() {
    this.child.kill('SIGKILL');
  }
}

// A fresh folder of the system's temporary folder.
function scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `lsp-${name}-`));
}

// A copy of the folder |from| at |to|.
function copyDir(from, to) {
  fs.cpSync(from, to, { recursive: true, verbatimSymlinks: true });
  return to;
}

// A directory with every code: the validator's fixtures and entries whose
// names and kinds give the rest.
function everyCodeDirectory(at) {
  const app = path.join(at, 'events');
  fs.mkdirSync(app);
  for (const folder of ['invalid', 'validate']) {
    const from = path.join(sourceDir, 'tests', 'fixtures', folder);
    for (const name of fs.readdirSync(from)) {
      if (name.endsWith('.xml')) fs.copyFileSync(path.join(from, name), path.join(app, `${folder}-${name}`));
    }
  }
  const valid = path.join(sourceDir, 'example', 'lights', 'lamp.xml');
  for (const name of ['lamp.xml', 'lamp.xml~', '.xml', 'notes', 'power.xml.bak']) {
    fs.copyFileSync(valid, path.join(app, name));
  }
  fs.mkdirSync(path.join(app, 'old'));
  return app;
}

// Runs check_report.py on |report|: its output, and whether it passed.
function checkReport(report, name) {
  const dir = scratch('report');
  const file = path.join(dir, `${name}.json`);
  fs.writeFileSync(file, JSON.stringify(report, null, 1));
  try {
    const out = execFileSync(process.env.EDH_PYTHON3 || 'python3',
      [path.join(sourceDir, 'tests', 'lsp', 'check_report.py'), validator, file],
      { encoding: 'utf8', timeout: 120000 });
    fs.rmSync(dir, { recursive: true, force: true });
    return { passed: true, out };
  } catch (e) {
    return { passed: false, out: `${e.stdout || ''}${e.stderr || ''}(the report: ${file})` };
  }
}

// The command line's JSON diagnostics for |args|.
function commandLine(args) {
  try {
    return JSON.parse(execFileSync(validator, ['--format=json', ...args], { encoding: 'utf8' }));
  } catch (e) {
    if (e.status === 1) return JSON.parse(e.stdout);
    throw e;
  }
}

module.exports = {
  Session, Waiters, applyEdits, bounded, bytesLike, sameUri, checkReport, commandLine, copyDir, editorText, everyCodeDirectory,
  indexOf, killAll, lsp, positionOf, spawnServer, scratch, sourceDir, uriOf, validator, waitMs,
};
