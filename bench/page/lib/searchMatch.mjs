// Which clients a sidebar search should list, for knowing when the list shows the new
// result: the text, ignoring case, in the name, birth place, e-mail or tags. The names
// of those clients are what the list may show.
export function matchingNames(clients, text) {
  const needle = text.toLowerCase();
  const names = new Set();
  for (const client of clients) {
    const fields = [client.name, client.birth_place, client.email, client.tags];
    if (fields.some((field) => field && field.toLowerCase().includes(needle))) names.add(client.name);
  }
  return [...names];
}
