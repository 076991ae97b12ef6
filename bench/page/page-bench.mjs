#!/usr/bin/env node
// The page in real Chromium against a real `orbisk serve` on a generated practice:
//   node bench/page/page-bench.mjs                                  (1,000/10,000 then 10,000/100,000)
//   node bench/page/page-bench.mjs --clients 10000 --sessions 100000 --runs 3 --json figures.json
//   node bench/page/page-bench.mjs --practice DIR                   (a folder made by generate-practice.mjs)
// See README.md for what each figure means.
import { writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { parseArgs, positiveInteger } from './lib/args.mjs';
import { benchPractice } from './lib/benchPractice.mjs';
import { generatePractice } from './lib/generate.mjs';
import { orbiskBinary } from './lib/paths.mjs';
import { defaultPracticeDir, practiceFolder, readManifest } from './lib/practiceFolder.mjs';
import { formatReport } from './lib/report.mjs';

const DEFAULT_SIZES = [{ clients: 1000, sessions: 10000 }, { clients: 10000, sessions: 100000 }];

// The generated folder for a size, made now unless an earlier run left one of that size.
async function practiceFor({ clients, sessions }, regenerate) {
  const practice = practiceFolder(defaultPracticeDir(clients, sessions));
  const made = readManifest(practice);
  if (!regenerate && made?.requested?.clients === clients && made?.requested?.sessions === sessions) {
    console.log(`using the practice generated ${made.generatedAt} in ${practice.dir} (--regenerate to make it anew)`);
    return practice;
  }
  console.log(`generating ${clients} clients / ${sessions} sessions in ${practice.dir}`);
  await generatePractice(practice, { clients, sessions, replace: true });
  return practice;
}

async function main() {
  const args = parseArgs(process.argv.slice(2), {
    values: ['clients', 'sessions', 'practice', 'runs', 'step-timeout', 'scroll-seconds', 'json'],
    flags: ['regenerate', 'keep-work'],
  });
  const runs = positiveInteger(args.runs ?? '5', '--runs');
  const stepTimeoutMs = positiveInteger(args['step-timeout'] ?? '60', '--step-timeout') * 1000;
  const scrollSeconds = positiveInteger(args['scroll-seconds'] ?? '2', '--scroll-seconds');
  const binary = orbiskBinary();

  let practices;
  if (args.practice) {
    const practice = practiceFolder(args.practice);
    if (!readManifest(practice)) throw new Error(`${practice.dir} holds no practice.json: make it with generate-practice.mjs`);
    practices = async function* () { yield practice; };
  } else {
    let sizes = DEFAULT_SIZES;
    if (args.clients || args.sessions) {
      const clients = positiveInteger(args.clients ?? '1000', '--clients');
      sizes = [{ clients, sessions: positiveInteger(args.sessions ?? String(clients * 10), '--sessions') }];
    }
    practices = async function* () { for (const size of sizes) yield practiceFor(size, !!args.regenerate); };
  }

  const results = [];
  for await (const practice of practices()) {
    console.log(`measuring ${practice.dir} with ${binary}`);
    const result = await benchPractice(practice, { runs, stepTimeoutMs, scrollSeconds, keepWork: !!args['keep-work'] });
    results.push(result);
    console.log(`\n${formatReport(result, { binary })}\n`);
  }
  if (args.json) {
    const figures = { binary, measuredAt: new Date().toISOString(), machine: { cpus: cpus().length, node: process.version }, results };
    writeFileSync(args.json, `${JSON.stringify(figures, null, 2)}\n`);
    console.log(`figures written to ${args.json}`);
  }
}

main().catch((error) => {
  console.error(`page-bench: ${error.message}`);
  process.exit(1);
});
