// What the settings panel edits. The workspace holds one draft for the whole run: it
// starts from the stored preferences, edits act on the running workspace at once, and
// "Save" stores it (house system and aspect orbs are stored as soon as they change).
import { DEFAULT_HOUSE_SYSTEM } from './chartSettings';
import { DEFAULT_CURRENCY } from './currencies';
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

// The tax configuration as receipts and the preference take it: number and address
// trimmed, and left out when empty.
export function taxConfigOf(draft: SettingsDraft): TaxConfig {
  const { taxNumber, businessAddress, ...rest } = draft.tax;
  const config: TaxConfig = { ...rest };
  if (taxNumber.trim()) config.taxNumber = taxNumber.trim();
  if (businessAddress.trim()) config.businessAddress = businessAddress.trim();
  return config;
}

// The amount field read as a whole number; an empty or non-numeric field stores 0.
export function targetAmountOf(draft: SettingsDraft): number {
  const amount = Number.parseInt(draft.targetAmount, 10);
  return Number.isNaN(amount) ? 0 : amount;
}

// "Save": the keys in their fixed order, one after the other. The stored access key is
// only replaced when the user typed in its field (the page never holds the stored key).
export async function saveSettings(draft: SettingsDraft): Promise<void> {
  await storePreference('orbisk-astrologer-name', draft.astrologerName.trim());
  await storePreference('orbisk-house-system', draft.houseSystem);
  if (draft.apiKeyEdited) await storePreference('orbisk-gemini-api-key', draft.apiKey.trim());
  await storePreference('orbisk-gemini-model', draft.model.trim());
  await storePreference('orbisk-tax-config', taxConfigOf(draft));
  await storePreference('orbisk-monthly-target', { amount: targetAmountOf(draft), currency: draft.targetCurrency });
}
