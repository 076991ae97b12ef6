// A local stand-in for the geocoding search service: GET /v1/search answers from a small
// table of places whose name starts with the query, and records every query it was sent.
// A test may hold the answer to one query until it lets it go.
import { createServer } from 'node:http';

export const PLACES = [
  {
    name: 'London',
    admin1: 'England',
    country: 'United Kingdom',
    country_code: 'GB',
    latitude: 51.50853,
    longitude: -0.12574,
    timezone: 'Europe/London',
    population: 8961989,
  },
  {
    name: 'London',
    admin1: 'Ontario',
    country: 'Canada',
    country_code: 'CA',
    latitude: 42.98339,
    longitude: -81.23304,
    timezone: 'America/Toronto',
    population: 346765,
  },
  {
    name: 'Los Angeles',
    admin1: 'California',
    country: 'United States',
    country_code: 'US',
    latitude: 34.05223,
    longitude: -118.24368,
    timezone: 'America/Los_Angeles',
  },
  { name: 'Lomé', country: 'Togo', country_code: 'TG', latitude: 6.13748, longitude: 1.21227, timezone: 'Africa/Lome' },
  {
    name: 'Berlin',
    admin1: 'Land Berlin',
    country: 'Germany',
    country_code: 'DE',
    latitude: 52.52437,
    longitude: 13.41053,
    timezone: 'Europe/Berlin',
  },
];

export async function startFakeGeocoder() {
  const queries = [];
  const held = new Map(); // query name → promise that lets its answer go
  const arrived = []; // functions waiting for a query to arrive
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname !== '/v1/search') {
      response.writeHead(404).end();
      return;
    }
    const name = url.searchParams.get('name') ?? '';
    queries.push(Object.fromEntries(url.searchParams));
    for (const wake of arrived.splice(0)) wake();
    const count = Number(url.searchParams.get('count') ?? 10);
    if (held.has(name)) await held.get(name);
    const results = PLACES.filter((place) => place.name.toLowerCase().startsWith(name.toLowerCase())).slice(0, count);
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify(results.length ? { results } : {}));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    queries,
    // Holds the answers to `name` until the returned function is called.
    hold(name) {
      let release;
      held.set(
        name,
        new Promise((resolve) => {
          release = resolve;
        }),
      );
      return () => {
        held.delete(name);
        release();
      };
    },
    // Resolves once a query for `name` has arrived as query number `from` or later.
    async queried(name, from = 0) {
      while (!queries.slice(from).some((query) => query.name === name))
        await new Promise((resolve) => arrived.push(resolve));
    },
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}
