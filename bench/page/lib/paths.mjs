// Where the benchmark finds the project's pieces: everything relative to the project root.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const PROJECT_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
export const E2E_LIB = join(PROJECT_ROOT, 'tests', 'e2e', 'lib');

export function orbiskBinary() {
  return resolve(process.env.ORBISK_BIN || join(PROJECT_ROOT, 'build', 'src', 'orbisk'));
}
