// The page's side of a model action: the access-key check that comes before anything
// else, and the alert a failed request ends with. The core assembles the prompt, calls
// the service and stores or returns the answer; the page only holds the busy markers.
import { ApiError } from '../data/api';
import { fixedText } from '../shared/fixedTexts';
import { loadPreferences } from '../settings/preferences';

type FixedKey = Parameters<typeof fixedText>[0];

// How a kind reports its failure: its log label, alert prefix and the fallback shown
// when the failure carries no message.
export interface ModelFailureTexts {
  logLabel: string;
  prefix: FixedKey;
  fallback: FixedKey;
}

export const SESSION_ANALYSIS_FAILURE: ModelFailureTexts = {
  logLabel: 'AI error:',
  prefix: 'aiAnalysisErrorPrefix',
  fallback: 'networkErrorSession',
};
export const NEXT_FOCUS_FAILURE: ModelFailureTexts = {
  logLabel: 'Next-focus error:',
  prefix: 'errorPrefix',
  fallback: 'networkError',
};

// True when an access key is saved; otherwise says where to enter one.
export async function requireAccessKey(missingKeyText: string): Promise<boolean> {
  const prefs = await loadPreferences().catch(() => null);
  if (prefs?.['orbisk-gemini-api-key']?.set) return true;
  window.alert(missingKeyText);
  return false;
}

// Runs the request; on failure logs it, alerts and gives null. Refusals that come before
// any request (no key, nothing to analyse) are alerted as they are, without the prefix.
export async function runModelRequest<T>(
  request: () => Promise<T>,
  texts: ModelFailureTexts,
  languageCode: string,
): Promise<T | null> {
  try {
    return await request();
  } catch (error) {
    console.error(texts.logLabel, error);
    const message = error instanceof Error ? error.message : '';
    if (error instanceof ApiError && (error.code === 'missing_key' || error.code === 'missing_fields')) {
      window.alert(message);
    } else {
      window.alert(fixedText(texts.prefix, languageCode) + (message || fixedText(texts.fallback, languageCode)));
    }
    return null;
  }
}
