// A local stand-in for the generative model service: POST
// /v1beta/models/<model>:generateContent answers with whatever the test set, and records
// the request line, the key header and the body. A test may hold the next answer.
import { createServer } from 'node:http';

export const answerText = (text) => ({
  status: 200,
  body: { candidates: [{ content: { role: 'model', parts: [{ text }] } }] },
});

export async function startFakeModel() {
  const requests = [];
  let answer = answerText('ok');
  let held = null;
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => {
      body += chunk;
    });
    request.on('end', async () => {
      requests.push({ url: request.url, key: request.headers['x-goog-api-key'], body: JSON.parse(body) });
      if (held) await held;
      const { status, body: out } = answer;
      response.writeHead(status, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify(out));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    answer(next) {
      answer = next;
    },
    // Holds every answer until the returned function is called.
    hold() {
      let release;
      held = new Promise((resolve) => {
        release = resolve;
      });
      return () => {
        held = null;
        release();
      };
    },
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}
