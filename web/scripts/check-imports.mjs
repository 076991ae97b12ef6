// Fails on an import circle among the page's modules, and on an import that runs back up:
// a shared folder importing a feature or the app shell, or a feature importing the shell.
// Reads the relative imports of src/ as written; node only, no dependencies.
import { readdirSync, readFileSync, existsSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const SHARED = new Set(['data', 'shared', 'ui', 'i18n', 'styles']);
const APP = 'app';

const src = resolve(dirname(fileURLToPath(import.meta.url)), '../src');

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

const IMPORT =
  /(?:^|\n)\s*(?:import|export)\s[^'"]*?from\s*['"]([^'"]+)['"]|(?:^|\n)\s*import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/g;

function resolveModule(from, specifier) {
  const base = resolve(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (/\.tsx?$/.test(candidate) && existsSync(candidate)) return candidate;
  }
  return null; // styles, JSON tables and files outside the page's modules
}

// The folder right under src/ ('' for the entry files at its top).
const folderOf = (file) => {
  const parts = relative(src, file).split('/');
  return parts.length > 1 ? parts[0] : '';
};
const kind = (folder) => (folder === '' ? 'entry' : folder === APP ? 'app' : SHARED.has(folder) ? 'shared' : 'feature');
const name = (file) => relative(src, file);

const graph = new Map();
for (const file of sourceFiles(src)) {
  const text = readFileSync(file, 'utf8');
  const targets = [];
  for (const match of text.matchAll(IMPORT)) {
    const specifier = match[1] ?? match[2] ?? match[3];
    if (!specifier.startsWith('.')) continue;
    const target = resolveModule(file, specifier);
    if (target) targets.push(target);
  }
  graph.set(file, targets);
}

const problems = [];

for (const [file, targets] of graph) {
  const from = kind(folderOf(file));
  for (const target of targets) {
    const to = kind(folderOf(target));
    if (from === 'shared' && (to === 'feature' || to === 'app')) {
      problems.push(`shared ${name(file)} imports the ${to} module ${name(target)}`);
    } else if (from === 'feature' && to === 'app') {
      problems.push(`feature ${name(file)} imports the app shell's ${name(target)}`);
    }
  }
}

// Depth-first search; a module met again while still on the path closes a circle.
const state = new Map(); // file → 'open' | 'done'
const path = [];
const reported = new Set();
function visit(file) {
  state.set(file, 'open');
  path.push(file);
  for (const target of graph.get(file) ?? []) {
    if (state.get(target) === 'open') {
      const circle = path.slice(path.indexOf(target)).map(name);
      const key = [...circle].sort().join(' ');
      if (!reported.has(key)) {
        reported.add(key);
        problems.push(`import circle: ${[...circle, name(target)].join(' → ')}`);
      }
    } else if (!state.has(target)) {
      visit(target);
    }
  }
  path.pop();
  state.set(file, 'done');
}
for (const file of [...graph.keys()].sort()) if (!state.has(file)) visit(file);

if (problems.length > 0) {
  for (const problem of problems) console.error(problem);
  process.exit(1);
}
console.log(`imports: ${graph.size} modules, no circle, nothing runs back up`);
