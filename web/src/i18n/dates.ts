// Dates in views are formatted with the UI language's locale tag. Calendar dates
// (year-month-day, no time or zone) are shown as that same day everywhere, so they are
// read and formatted as UTC.

// Building a formatter costs far more than using one, and a list formats a date per
// entry: one formatter per locale and options, kept for the page's lifetime.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(localeTag: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${localeTag}|${JSON.stringify(options)}`;
  let found = formatters.get(key);
  if (!found) {
    found = new Intl.DateTimeFormat(localeTag, { ...options, timeZone: 'UTC' });
    formatters.set(key, found);
  }
  return found;
}

export function formatCalendarDate(
  ymd: string | null | undefined,
  localeTag: string,
  options: Intl.DateTimeFormatOptions,
): string {
  if (!ymd) return '';
  const date = new Date(`${ymd.slice(0, 10)}T00:00:00Z`);
  if (Number.isNaN(date.getTime())) return '';
  return formatter(localeTag, options).format(date);
}
