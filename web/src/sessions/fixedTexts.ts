// The few messages that exist only in English and Turkish (Turkish for a Turkish UI,
// English otherwise); they are shared with the core.
import fixed from '../../../src/i18n/fixed-texts.json';

type FixedKey = keyof typeof fixed.englishTurkish;

export function fixedText(key: FixedKey, languageCode: string): string {
  const entry = fixed.englishTurkish[key];
  return languageCode === 'tr' ? entry.tr : entry.en;
}
