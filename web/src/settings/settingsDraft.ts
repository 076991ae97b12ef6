// What the settings panel edits. The workspace holds one draft for the whole run: it
// starts from the stored preferences, edits act on the running workspace at once, and
// "Save" stores it (house system and aspect orbs are stored as soon as they change).
import { DEFAULT_HOUSE_SYSTEM } from './chartSettings';
import { DEFAULT_CURRENCY } from '../shared/currencies';
import { DEFAULT_MODEL } from './models';
import { storePreference, type LoadedPreferences, type OrbSettings, type TaxConfig } from './preferences';

export interface SettingsDraft {
  astrologerName: string;
  apiKey: string; // what the user typed; the stored key is never sent to the page
  apiKeyEdited: boolean;
  apiKeyMasked: string; // masked form of the stored key, shown as the field's hint
  keyringAvailable: boolean;
  model: string;
  tax: TaxConfig & { taxNumber: string; businessAddress: string };
  targetAmount: string;
  targetCurrency: string;
  houseSystem: string;
  aspectOrbs: OrbSettings;
}

export const INITIAL_DRAFT: SettingsDraft = {
  astrologerName: '',
  apiKey: '',
  apiKeyEdited: false,
  apiKeyMasked: '',
  keyringAvailable: true,
  model: DEFAULT_MODEL,
  tax: { enabled: false, mode: 'exclusive', components: [], taxNumber: '', businessAddress: '' },
  targetAmount: '',
  targetCurrency: DEFAULT_CURRENCY,
  houseSystem: DEFAULT_HOUSE_SYSTEM,
  aspectOrbs: {},
};

export function draftFromPreferences(prefs: LoadedPreferences): SettingsDraft {
  const tax = prefs['orbisk-tax-config'];
  const target = prefs['orbisk-monthly-target'];
  const key = prefs['orbisk-gemini-api-key'];
  return {
    ...INITIAL_DRAFT,
    astrologerName: prefs['orbisk-astrologer-name'] || '',
    apiKeyMasked: key?.set ? key.masked : '',
    keyringAvailable: prefs.keyring?.available ?? true,
    model: prefs['orbisk-gemini-model'] || DEFAULT_MODEL,
    tax: tax
      ? {
          enabled: !!tax.enabled,
          mode: tax.mode === 'inclusive' ? 'inclusive' : 'exclusive',
          components: Array.isArray(tax.components) ? tax.components : [],
          taxNumber: tax.taxNumber ?? '',
          businessAddress: tax.businessAddress ?? '',
        }
      : INITIAL_DRAFT.tax,
    // The stored amount shows as text (a saved 0 shows as "0"); nothing stored shows empty.
    targetAmount: target?.amount === undefined || target.amount === null ? '' : String(target.amount),
    targetCurrency: target?.currency || DEFAULT_CURRENCY,
    houseSystem: prefs['orbisk-house-system'] || DEFAULT_HOUSE_SYSTEM,
    aspectOrbs: prefs['orbisk-aspect-orbs'] ?? {},
  };
}

// "Save": the keys in their fixed order, one after the other, as the fields hold them;
// the core trims the texts, drops an empty tax number or address and reads the target
// amount as a whole number. The stored access key is only replaced when the user typed
// in its field (the page never holds the stored key).
export async function saveSettings(draft: SettingsDraft): Promise<void> {
  await storePreference('orbisk-astrologer-name', draft.astrologerName);
  await storePreference('orbisk-house-system', draft.houseSystem);
  if (draft.apiKeyEdited) await storePreference('orbisk-gemini-api-key', draft.apiKey);
  await storePreference('orbisk-gemini-model', draft.model);
  await storePreference('orbisk-tax-config', draft.tax);
  await storePreference('orbisk-monthly-target', { amount: draft.targetAmount, currency: draft.targetCurrency });
}
