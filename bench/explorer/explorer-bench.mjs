// Backup, restore and the explorer on a generated practice (bench/page/generate-practice.mjs):
// `orbisk backup` and `orbisk restore` as whole processes (wall time and the orbisk
// process's peak memory, the database server apart), the export as a command of a running
// core with the page's import (check, then restore by the check's id), and the explorer's
// search and sort as the page asks for them per keystroke.
// Usage: node bench/explorer/explorer-bench.mjs --practice DIR [--runs N] [--json FILE]
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs, positiveInteger } from '../page/lib/args.mjs';
import { startOrbisk } from '../page/lib/orbiskProcess.mjs';
import { orbiskBinary } from '../page/lib/paths.mjs';
import { copyPractice, practiceFolder, readManifest } from '../page/lib/practiceFolder.mjs';

const args = parseArgs(process.argv.slice(2), { values: ['practice', 'runs', 'json'] });
if (!args.practice) {
  console.error('usage: node bench/explorer/explorer-bench.mjs --practice DIR [--runs N] [--json FILE]');
  process.exit(2);
}
const runs = args.runs ? positiveInteger(args.runs, '--runs') : 3;
const original = practiceFolder(args.practice);
const manifest = readManifest(original);
const work = copyPractice(original);
const env = { ...process.env, XDG_CONFIG_HOME: work.configDir, ORBISK_NO_KEYRING: '1' };
const figures = { practice: manifest?.made ?? null, runs, cli: {}, core: {}, explorer: {} };

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const stats = (xs) => ({ median: +median(xs).toFixed(1), worst: +Math.max(...xs).toFixed(1), tries: xs.length });

// One whole process under GNU time: seconds and peak resident kilobytes.
function timed(cliArgs) {
  const r = spawnSync('/usr/bin/time', ['-f', '%e %M', orbiskBinary(), ...cliArgs], { env, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`orbisk ${cliArgs[0]} failed: ${r.stderr}`);
  const [seconds, kb] = r.stderr.trim().split('\n').pop().split(' ').map(Number);
  return { seconds, peakMB: +(kb / 1024).toFixed(1) };
}

async function ms(fn) {
  const start = performance.now();
  const result = await fn();
  return [performance.now() - start, result];
}

try {
  const file = join(work.dir, 'backup.json');
  const backups = [], restores = [];
  for (let i = 0; i < runs; i++) backups.push(timed(['backup', '--data-dir', work.dataDir, '--out', file]));
  for (let i = 0; i < runs; i++) restores.push(timed(['restore', file, '--yes', '--data-dir', work.dataDir]));
  figures.cli.backup = { seconds: stats(backups.map((b) => b.seconds)), peakMB: Math.max(...backups.map((b) => b.peakMB)) };
  figures.cli.restore = { seconds: stats(restores.map((b) => b.seconds)), peakMB: Math.max(...restores.map((b) => b.peakMB)) };

  const orbisk = await startOrbisk(work);
  try {
    await orbisk.waitForDatabase();
    // Export and import as the page makes them: the core prepares the file and the page
    // fetches it; an import is checked (the file sent once), then restored by the check's id.
    const exportMs = [], checkMs = [], importMs = [];
    let bytes = Buffer.alloc(0);
    for (let i = 0; i < runs; i++) {
      const [t, file] = await ms(async () => orbisk.download((await orbisk.call('exportBackup', { prepare: true })).fileId));
      exportMs.push(t);
      bytes = file;
    }
    const text = bytes.toString('utf8');
    for (let i = 0; i < runs; i++) {
      const [c, checked] = await ms(() => orbisk.call('restoreBackup', { text, language: 'en', checkOnly: true }));
      checkMs.push(c);
      importMs.push(c + (await ms(() => orbisk.call('restoreBackup', { checkId: checked.checkId, language: 'en' })))[0]);
    }
    figures.core = { exportMs: stats(exportMs), importCheckMs: stats(checkMs), importMs: stats(importMs), backupMB: +(bytes.length / 1048576).toFixed(1) };

    // The first call builds the index of the practice; then every keystroke and sort.
    const base = { language: 'en', first: 0, count: 40 };
    figures.explorer.firstCallMs = +(await ms(() => orbisk.call('explorerRows', { ...base, kind: 'sessions' })))[0].toFixed(1);
    await orbisk.call('explorerRows', { ...base, kind: 'clients' });
    const typed = 'maria s';
    for (const kind of ['clients', 'sessions']) {
      const sortKeys = kind === 'clients' ? ['name', 'sessions', 'value', 'lastSession', 'birthPlace'] : ['date', 'client', 'topic', 'fee'];
      const keystrokes = [], sorts = [];
      for (let i = 0; i < runs; i++) {
        for (let n = 0; n <= typed.length; n++)
          keystrokes.push((await ms(() => orbisk.call('explorerRows', { ...base, kind, searchText: typed.slice(0, n) })))[0]);
        for (const sortKey of sortKeys)
          for (const descending of [false, true])
            sorts.push((await ms(() => orbisk.call('explorerRows', { ...base, kind, sortKey, descending, searchText: 'ma' })))[0]);
      }
      figures.explorer[kind] = { keystrokeMs: stats(keystrokes), sortMs: stats(sorts) };
    }
    figures.explorer.serveResidentMB = +(orbisk.residentBytes() / 1048576).toFixed(1);
  } finally {
    await orbisk.stop();
  }
  console.log(JSON.stringify(figures, null, 2));
  if (args.json) writeFileSync(args.json, `${JSON.stringify(figures, null, 2)}\n`);
} finally {
  work.remove();
}
