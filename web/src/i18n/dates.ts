// Dates in views are formatted with the UI language's locale tag. Calendar dates
// (year-month-day, no time or zone) are shown as that same day everywhere, so they are
// read and formatted as UTC.
export function formatCalendarDate(ymd: string | null | undefined, localeTag: string, options: Intl.DateTimeFormatOptions): string {
  if (!ymd) return '';
  const date = new Date(`${ymd.slice(0, 10)}T00:00:00Z`);
  if (Number.isNaN(date.getTime())) return '';
  return new Intl.DateTimeFormat(localeTag, { ...options, timeZone: 'UTC' }).format(date);
}
