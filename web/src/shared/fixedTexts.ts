// The core's texts that are not per language: the few messages that exist only in English
// and Turkish (Turkish for a Turkish UI, English otherwise), and the signs' glyphs.
import fixed from '../../../src/i18n/fixed-texts.json';

type FixedKey = keyof typeof fixed.englishTurkish;

// The signs' glyphs, Aries first, from the core's table.
export const SIGN_COUNT = fixed.signGlyphs.length;

export function signGlyph(sign: number): string {
  return fixed.signGlyphs[sign] ?? '';
}

export function fixedText(key: FixedKey, languageCode: string): string {
  const entry = fixed.englishTurkish[key];
  return languageCode === 'tr' ? entry.tr : entry.en;
}
