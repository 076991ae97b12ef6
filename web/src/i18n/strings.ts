// The string tables are shared with the core (one JSON file per language in the core's
// i18n folder). English is bundled so the first paint has its texts; every other table
// is fetched from the embedded files when the user picks its language.
import english from '../../../src/i18n/en.json';
import languageTable from '../../../src/i18n/languages.json';

export type StringKey = keyof typeof english;
export type StringTable = Record<StringKey, string>;

export interface Language {
  code: string;
  menuLabel: string;
  localeTag: string;
  modelName: string;
  weekdaysShort: string[];
  months: string[];
  signs: string[];
  signatureFallback: string;
}

export const ENGLISH: StringTable = english;
export const LANGUAGES: Language[] = languageTable.languages;
export const DEFAULT_LANGUAGE = 'en';

export function findLanguage(code: string): Language {
  return LANGUAGES.find((language) => language.code === code) ?? LANGUAGES[0];
}

// A table that is not shipped yet (the translations come language by language) leaves
// the texts in English; the language itself still switches (menu, locale tag, names).
export async function fetchStringTable(code: string): Promise<StringTable> {
  if (code === DEFAULT_LANGUAGE) return ENGLISH;
  try {
    const response = await fetch(`/i18n/${code}.json`);
    if (!response.ok) return ENGLISH;
    return (await response.json()) as StringTable;
  } catch {
    return ENGLISH;
  }
}

// Shows a text with its placeholders filled: the first occurrence of each given
// placeholder is replaced, as the core does for the texts it builds.
export function fillPlaceholders(text: string, values: Record<string, string | number>): string {
  let result = text;
  for (const [name, value] of Object.entries(values)) result = result.replace(`{${name}}`, () => String(value));
  return result;
}
