// The nine "orbisk-" preferences as the core hands them to the page (already checked and
// defaulted at load), and the write of one key. The core owns storage and the checks.
import { call } from '../data/api';

export interface TaxComponent {
  label: string;
  rate: number;
  compound: boolean;
}

export interface TaxConfig {
  enabled: boolean;
  mode: 'inclusive' | 'exclusive';
  components: TaxComponent[];
  taxNumber?: string;
  businessAddress?: string;
}

export interface OrbEntry {
  orb?: number;
  enabled?: boolean;
}
export type OrbSettings = Record<string, OrbEntry | null>;

export interface MonthlyTarget {
  amount?: number | string; // loaded as the field's text, stored as a whole number
  currency?: string;
}

export interface LoadedPreferences {
  'orbisk-lang'?: string;
  'orbisk-astrologer-name'?: string;
  'orbisk-gemini-model'?: string;
  'orbisk-gemini-api-key'?: { set: boolean; masked: string };
  'orbisk-tax-config'?: TaxConfig;
  'orbisk-monthly-target'?: MonthlyTarget | null;
  'orbisk-house-system'?: string;
  'orbisk-aspect-orbs'?: OrbSettings;
  'orbisk-dismissed-ops'?: Record<string, string>;
  keyring?: { available: boolean };
}

export type PreferenceKey = Exclude<keyof LoadedPreferences, 'keyring'>;

export function loadPreferences(): Promise<LoadedPreferences> {
  return call<LoadedPreferences>('getPreferences');
}

export async function storePreference(key: PreferenceKey, value: unknown): Promise<void> {
  await call('setPreference', { key, value });
}
