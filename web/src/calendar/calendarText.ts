// Month and weekday names of the UI language for the calendar's header and grid.
// The calendar's days are calendar dates: formatted as UTC, the same day everywhere.
const cache = new Map<string, Intl.DateTimeFormat>();
function fmt(localeTag: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${localeTag}|${JSON.stringify(options)}`;
  let f = cache.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(localeTag, { ...options, timeZone: 'UTC' });
    cache.set(key, f);
  }
  return f;
}

export function monthName(year: number, month: number, localeTag: string): string {
  return fmt(localeTag, { month: 'long' }).format(Date.UTC(year, month - 1, 1));
}

// Sunday first: 1 January 2023 was a Sunday.
export function shortWeekdays(localeTag: string): string[] {
  return Array.from({ length: 7 }, (_, i) => fmt(localeTag, { weekday: 'short' }).format(Date.UTC(2023, 0, 1 + i)));
}

export const pad2 = (n: number) => String(n).padStart(2, '0');
export const dayKey = (year: number, month: number, day: number) => `${year}-${pad2(month)}-${pad2(day)}`;
