'use strict';
// The language server's benchmark, with the scripted Node client of
// tests/lsp/node: the time from a change to its diagnostics (as the client
// waits for them, and as server CPU time per check), for the example's files,
// the mistakes file and a 1 MB file, and the server's memory after 1,000
// edits and after didClose. Prints medians with their spread; asserts
// nothing.
//
//   EDH_VALIDATOR=... EDH_SOURCE_DIR=... NODE_PATH=... node bench/lsp_bench.js [ROUNDS]

const fs = require('node:fs');
const path = require('node:path');
const { Session, scratch, sourceDir, uriOf } = require('../tests/lsp/node/client.js');

const rounds = Number(process.argv[2] || 200);

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  return sorted[low] + (sorted[Math.ceil(at)] - sorted[low]) * (at - low);
}

function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  return { median: quantile(s, 0.5), p25: quantile(s, 0.25), p75: quantile(s, 0.75), min: s[0], max: s[s.length - 1] };
}

function ms(x) {
  return x < 10 ? x.toFixed(3) : x.toFixed(1);
}

// The server's CPU time so far, in ms (the scheduler's count, in ns), and
// its resident memory, in KiB.
function cpu(pid) {
  return Number(fs.readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
}
function rss(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

// A declaration file of about |bytes| bytes: Items of every kind, one in ten
// with a mistake the validator warns about.
function largeFile(bytes) {
  let text = '<?xml version="1.0" encoding="UTF-8"?>\n<Declaration>\n';
  for (let i = 0; text.length < bytes; i++) {
    const value = i % 10 === 0 ? `<Integer NiceName="Count">0${i % 7 + 1}0</Integer>` : `<Integer NiceName="Count">${i}</Integer>`;
    text += `  <Item>\n    <Key NameSpace="tns1:Device" NiceName="Key ${i}">key_${i}</Key>\n    ${value}\n    <Tag>data</Tag>\n  </Item>\n`;
  }
  return `${text}</Declaration>\n`;
}

// Each change alternates two texts (the second with one more warning), so
// that every check has something to find; the client waits for each.
async function changes(session, file, text, n) {
  const uri = uriOf(file);
  await session.open(file, text);
  const other = text.replace('</Declaration>', '  <Item><Key>x</Key><Boolean>yes</Boolean></Item>\n</Declaration>');
  const waits = [];
  const pid = session.child.pid;
  const cpuBefore = cpu(pid);
  for (let i = 0; i < n; i++) {
    const started = process.hrtime.bigint();
    await session.change(uri, i % 2 === 0 ? other : text);
    waits.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  const cpuPerChange = (cpu(pid) - cpuBefore) / n;
  await session.close(uri);
  return { waits: summary(waits), cpuPerChange };
}

async function main() {
  const root = scratch('bench');
  const lights = path.join(root, 'lights');
  fs.cpSync(path.join(sourceDir, 'example', 'lights'), lights, { recursive: true });
  const mistakes = path.join(root, 'mistakes');
  fs.cpSync(path.join(sourceDir, 'example', 'mistakes'), mistakes, { recursive: true });
  const large = path.join(root, 'large', 'large.xml');
  fs.mkdirSync(path.dirname(large));
  const largeText = largeFile(1024 * 1024);
  fs.writeFileSync(large, largeText);

  console.log(`change -> diagnostics (ms): the client's wait median [p25-p75] (min-max); server CPU per change (${rounds} rounds, 1 MB: ${Math.ceil(rounds / 10)})`);
  const session = await Session.start();
  const files = [
    ...fs.readdirSync(lights).sort().map((n) => path.join(lights, n)),
    path.join(mistakes, 'lamp.xml'),
  ];
  for (const file of files) {
    const r = await changes(session, file, fs.readFileSync(file, 'utf8'), rounds);
    const w = r.waits;
    console.log(`  ${path.relative(root, file).padEnd(18)} ${ms(w.median)} [${ms(w.p25)}-${ms(w.p75)}] (${ms(w.min)}-${ms(w.max)}); CPU ${ms(r.cpuPerChange)}`);
  }
  const r = await changes(session, large, largeText, Math.ceil(rounds / 10));
  const w = r.waits;
  console.log(`  ${'1 MB file'.padEnd(18)} ${ms(w.median)} [${ms(w.p25)}-${ms(w.p75)}] (${ms(w.min)}-${ms(w.max)}); CPU ${ms(r.cpuPerChange)}`);
  // Ten changes of the 1 MB file sent at once, as fast typing sends them:
  // the time to the last one's diagnostics, and how many were checked.
  const bursts = [];
  let checked = 0;
  const largeUri = uriOf(large);
  await session.open(large, largeText);
  for (let round = 0; round < Math.ceil(rounds / 20); round++) {
    const before = session.published.length;
    const started = process.hrtime.bigint();
    for (let i = 0; i < 10; i++) {
      await session.change(largeUri, largeText.replace('key_1<', `key_1_${round}_${i}<`), false);
    }
    await session.diagnosticsOf(largeUri, session.versions.get(largeUri));
    bursts.push(Number(process.hrtime.bigint() - started) / 1e6);
    checked += session.published.slice(before).filter((p) => p.uri === largeUri).length;
  }
  await session.close(largeUri);
  const b = summary(bursts);
  console.log(`  ${'1 MB, 10 at once'.padEnd(18)} ${ms(b.median)} [${ms(b.p25)}-${ms(b.p75)}] (${ms(b.min)}-${ms(b.max)}) to the last one's diagnostics; ` +
              `${(checked / bursts.length).toFixed(1)} of the 10 texts checked`);
  await session.stop();

  // Memory: a fresh server, the mistakes file open, 1,000 edits, didClose.
  const fresh = await Session.start();
  const pid = fresh.child.pid;
  const file = path.join(mistakes, 'lamp.xml');
  const text = fs.readFileSync(file, 'utf8');
  const uri = uriOf(file);
  const start = rss(pid);
  await fresh.open(file, text);
  for (let i = 0; i < 1000; i++) {
    await fresh.change(uri, text.replace('050', `0${i}`));
  }
  const edited = rss(pid);
  // A request after didClose: its answer comes once the server is done with
  // the notification.
  const settled = (u) => fresh.hover(u, { line: 0, character: 0 });
  await fresh.close(uri);
  await settled(uri);
  const closed = rss(pid);
  await fresh.open(large, largeText);
  const largeOpen = rss(pid);
  await fresh.close(uriOf(large));
  await settled(uriOf(large));
  const largeClosed = rss(pid);
  await fresh.stop();
  console.log(`server memory (RSS, KiB): started ${start}; after 1,000 edits ${edited}; after didClose ${closed}; ` +
              `with the 1 MB file ${largeOpen}; after its didClose ${largeClosed}`);
  fs.rmSync(root, { recursive: true, force: true });
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
