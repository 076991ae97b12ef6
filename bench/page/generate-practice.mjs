#!/usr/bin/env node
// Generates a practice for the page benchmark:
//   node bench/page/generate-practice.mjs --clients 1000 --sessions 10000 --out DIR
// See README.md for what it contains.
import { parseArgs, positiveInteger } from './lib/args.mjs';
import { generatePractice } from './lib/generate.mjs';
import { defaultPracticeDir, practiceFolder } from './lib/practiceFolder.mjs';

try {
  const args = parseArgs(process.argv.slice(2), { values: ['clients', 'sessions', 'out'], flags: ['replace'] });
  const clients = positiveInteger(args.clients ?? '1000', '--clients');
  const sessions = positiveInteger(args.sessions ?? String(clients * 10), '--sessions');
  const practice = practiceFolder(args.out ?? defaultPracticeDir(clients, sessions));
  await generatePractice(practice, { clients, sessions, replace: !!args.replace });
} catch (error) {
  console.error(`generate-practice: ${error.message}`);
  process.exit(1);
}
