// What the benchmark needs to know about a practice, read from its database while an
// `orbisk serve` has it open: every client's searchable fields, and clients with a name of
// their own and a few sessions to open.
import { connectPsql } from './psql.mjs';

export async function inspectPractice(dataDir, { samples }) {
  const db = connectPsql(dataDir);
  const clients = await db.rows('SELECT id, name, birth_place, email, tags FROM clients');
  const withSessions = await db.rows(`
    SELECT c.id, c.name, json_agg(s.id ORDER BY s.session_date DESC) AS "sessionIds",
           json_agg(left(s.notes, 80) ORDER BY s.session_date DESC) AS "noteStarts"
    FROM clients c JOIN sessions s ON s.client_id = c.id
    WHERE c.name IN (SELECT name FROM clients GROUP BY name HAVING count(*) = 1)
    GROUP BY c.id, c.name
    HAVING count(*) BETWEEN 3 AND 40
    ORDER BY md5(c.name)
    LIMIT ${Number(samples)}`);
  const sessions = Number(await db.value('SELECT count(*) FROM sessions'));
  return { clients, sessions, samples: withSessions };
}
