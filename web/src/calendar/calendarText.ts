// The calendar's month and weekday names are the UI language's own table (the language
// list beside the string tables), not the browser's: "Вс", "อา" as written there.
import type { Language } from '../i18n/strings';

export function monthName(month: number, language: Language): string {
  return language.months[month - 1] ?? '';
}

// Sunday first.
export function shortWeekdays(language: Language): string[] {
  return language.weekdaysShort;
}

export const pad2 = (n: number) => String(n).padStart(2, '0');
export const dayKey = (year: number, month: number, day: number) => `${year}-${pad2(month)}-${pad2(day)}`;
