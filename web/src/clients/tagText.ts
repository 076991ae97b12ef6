// The stored tag text split for display. Stored tags are already in their clean form
// (the core writes them), so showing them needs only the split; the rules live in the core.
export function parseStoredTags(stored: string | null | undefined): string[] {
  if (!stored) return [];
  const seen = new Set<string>();
  return stored
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => {
      if (tag === '' || seen.has(tag.toLowerCase())) return false;
      seen.add(tag.toLowerCase());
      return true;
    });
}
