// A generated practice on disk: the data folder `orbisk serve --data-dir` opens, the config
// folder (XDG_CONFIG_HOME: preferences and the database's access key) and practice.json,
// which says what was generated. A benchmark run works on a copy, never on the original.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export function practiceFolder(dir) {
  const root = resolve(dir);
  return {
    dir: root,
    dataDir: join(root, 'data'),
    configDir: join(root, 'config'),
    manifestFile: join(root, 'practice.json'),
  };
}

export function defaultPracticeDir(clients, sessions) {
  return join(tmpdir(), `orbisk-practice-${clients}-${sessions}`);
}

export function readManifest(practice) {
  if (!existsSync(practice.manifestFile)) return null;
  return JSON.parse(readFileSync(practice.manifestFile, 'utf8'));
}

export function writeManifest(practice, manifest) {
  writeFileSync(practice.manifestFile, `${JSON.stringify(manifest, null, 2)}\n`);
}

// `cp -a` keeps owners: as root the database files belong to the database's own account.
export function copyPractice(practice) {
  const parent = mkdtempSync(join(tmpdir(), 'orbisk-page-bench-'));
  const target = join(parent, 'practice');
  const copied = spawnSync('cp', ['-a', practice.dir, target], { encoding: 'utf8' });
  if (copied.status !== 0) throw new Error(`cannot copy ${practice.dir}: ${copied.stderr}`);
  return { ...practiceFolder(target), remove: () => rmSync(parent, { recursive: true, force: true }) };
}
