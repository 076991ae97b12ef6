// Makes a practice: a fresh `orbisk serve` creates the database and its tables, psql fills
// them, a second run of the app computes the transit alerts for the new clients, and the
// server stops cleanly so the folder can be opened again.
import { existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { startOrbisk } from './orbiskProcess.mjs';
import { writeManifest } from './practiceFolder.mjs';
import { practiceSql } from './practiceSql.mjs';
import { connectPsql } from './psql.mjs';

const seconds = (since) => (performance.now() - since) / 1000;

export async function generatePractice(practice, { clients, sessions, replace = false, log = console.log }) {
  if (existsSync(practice.dir) && readdirSync(practice.dir).length > 0) {
    if (!replace) throw new Error(`${practice.dir} is not empty (pass --replace to make it anew)`);
    rmSync(practice.dir, { recursive: true, force: true });
  }
  mkdirSync(practice.configDir, { recursive: true });
  const started = performance.now();
  let server = await startOrbisk(practice);
  try {
    await server.waitForDatabase();
    const opened = seconds(started);
    const db = connectPsql(practice.dataDir);

    let mark = performance.now();
    await db.script(practiceSql({ clients, sessions }));
    const filled = seconds(mark);

    // A fresh process sees the rows written behind the first one's back; its start-up
    // refresh of the transit alerts is the one refreshAlerts waits for.
    await server.stop();
    mark = performance.now();
    server = await startOrbisk(practice);
    await server.waitForDatabase();
    await server.call('refreshAlerts');
    const alertsMade = seconds(mark);

    const [counts] = await db.rows(`SELECT
      (SELECT count(*) FROM clients) AS clients,
      (SELECT count(*) FROM clients WHERE status = 'passive') AS passive,
      (SELECT count(*) FROM clients WHERE email IS NOT NULL) AS with_email,
      (SELECT count(*) FROM clients WHERE tags IS NOT NULL) AS with_tags,
      (SELECT count(*) FROM sessions) AS sessions,
      (SELECT count(*) FROM sessions WHERE currency = '€') AS sessions_in_euro,
      (SELECT count(*) FROM packages) AS packages,
      (SELECT count(*) FROM sessions WHERE package_id IS NOT NULL) AS package_sessions,
      (SELECT count(*) FROM transit_alerts) AS transit_alerts,
      (SELECT min(session_date) FROM sessions) AS first_session,
      (SELECT max(session_date) FROM sessions) AS last_session`);
    const manifest = {
      requested: { clients, sessions },
      made: counts,
      seconds: { databaseOpen: opened, fill: filled, restartAndTransitAlerts: alertsMade },
      generatedAt: new Date().toISOString(),
    };
    writeManifest(practice, manifest);
    log(`practice in ${practice.dir}: ${counts.clients} clients (${counts.passive} passive, ${counts.with_email} with e-mail, ` +
      `${counts.with_tags} tagged), ${counts.sessions} sessions (${counts.sessions_in_euro} in €, ${counts.first_session} to ` +
      `${counts.last_session}), ${counts.packages} packages (${counts.package_sessions} sessions drawn from them), ` +
      `${counts.transit_alerts} transit alerts`);
    log(`took ${seconds(started).toFixed(1)} s: database created ${opened.toFixed(1)} s, fill ${filled.toFixed(1)} s, ` +
      `restart and transit alerts ${alertsMade.toFixed(1)} s`);
    return manifest;
  } finally {
    await server.stop();
  }
}
