// The page's side of a model action: the access-key check that comes before anything
// else, and the alert a failed request ends with. The core assembles the prompt, calls
// the service and stores or returns the answer; the page only holds the busy markers.
import { ApiError } from '../data/api';
import { fixedText } from '../shared/fixedTexts';
import { loadPreferences } from '../settings/preferences';
import type { SettingsDraft } from '../settings/settingsDraft';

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

// The key and model as the settings panel holds them, saved or not: until Save the typed
// values are the ones in use. Unknown until the stored preferences have been read.
let inUse: Pick<SettingsDraft, 'apiKey' | 'apiKeyEdited' | 'model'> | null = null;

export function setModelSettingsInUse(settings: SettingsDraft): void {
  inUse = { apiKey: settings.apiKey, apiKeyEdited: settings.apiKeyEdited, model: settings.model };
}

// What every model request carries: the model, and the key when one was typed (the core
// holds the stored key; the page never sees it).
export function modelSettingsArgs(): { accessKey?: string; model?: string } {
  if (!inUse) return {};
  return inUse.apiKeyEdited ? { accessKey: inUse.apiKey, model: inUse.model } : { model: inUse.model };
}

// True when a key is typed or saved; otherwise says where to enter one.
export async function requireAccessKey(missingKeyText: string): Promise<boolean> {
  if (inUse?.apiKeyEdited) {
    if (inUse.apiKey.trim()) return true;
  } else {
    const prefs = await loadPreferences().catch(() => null);
    if (prefs?.['orbisk-gemini-api-key']?.set) return true;
  }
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
