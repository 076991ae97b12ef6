// psql on the private database of a running `orbisk serve`: over the Unix socket in
// <data>/run (port 5432 names the socket file), as the cluster's superuser "orbisk",
// into the app's database. The cluster trusts whoever can reach that 0700 folder.
//
// As root, orbisk runs its database server as an unprivileged account that owns the
// folder; root normally reaches it anyway, but where it cannot (no override of file
// permissions), psql runs as the folder's owner instead.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';

const DATABASE = 'orbisk-db-v1';
const SUPERUSER = 'orbisk';
const PORT = 5432;

function psqlProgram() {
  if (process.env.ORBISK_PG_BINDIR && existsSync(join(process.env.ORBISK_PG_BINDIR, 'psql')))
    return join(process.env.ORBISK_PG_BINDIR, 'psql');
  if (spawnSync('psql', ['--version']).status === 0) return 'psql';
  const bindir = spawnSync('pg_config', ['--bindir'], { encoding: 'utf8' });
  const fromConfig = bindir.status === 0 ? join(bindir.stdout.trim(), 'psql') : '';
  if (fromConfig && existsSync(fromConfig)) return fromConfig;
  throw new Error('psql not found: install the PostgreSQL client or set ORBISK_PG_BINDIR');
}

function run(command, args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: '/', stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    let err = '';
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, stdout: Buffer.concat(out).toString('utf8'), stderr: err }));
    child.stdin.end(input ?? '');
  });
}

export function connectPsql(dataDir) {
  const program = psqlProgram();
  const socketDir = join(dataDir, 'run');
  const conninfo = `host='${socketDir.replace(/['\\]/g, '\\$&')}' port=${PORT} user=${SUPERUSER} dbname=${DATABASE}`;
  const base = ['-X', '-q', '-v', 'ON_ERROR_STOP=1', '-d', conninfo];
  let asOwner = false;

  async function psql(args, input) {
    const command = asOwner ? 'setpriv' : program;
    const owner = asOwner ? statSync(socketDir) : null;
    const fullArgs = asOwner
      ? [`--reuid=${owner.uid}`, `--regid=${owner.gid}`, '--clear-groups', program, ...base, ...args]
      : [...base, ...args];
    const result = await run(command, fullArgs, input);
    if (result.code !== 0 && !asOwner && process.getuid?.() === 0 && /permission denied/i.test(result.stderr)) {
      asOwner = true;
      return psql(args, input);
    }
    if (result.code !== 0) throw new Error(`psql failed (${result.code}): ${result.stderr.trim()}`);
    return result.stdout;
  }

  return {
    // Runs a script given on standard input; returns what it printed.
    script: (sql) => psql(['-f', '-'], sql),
    // One query whose rows come back as parsed JSON objects.
    async rows(sql) {
      const out = await psql(['-A', '-t', '-f', '-'], `SELECT coalesce(json_agg(row_to_json(q)), '[]'::json) FROM (${sql}) q;\n`);
      return JSON.parse(out);
    },
    async value(sql) {
      const out = await psql(['-A', '-t', '-f', '-'], `${sql};\n`);
      return out.trim();
    },
  };
}
