// Choices offered by the settings panel. The aspect table itself (order, colours,
// default orbs) comes from the chart engine through the `aspectDefs` command.
import { call } from '../data/api';
import type { StringKey } from '../i18n/strings';

export const HOUSE_SYSTEMS: { id: string; label: StringKey }[] = [
  { id: 'placidus', label: 'houseSystemPlacidus' },
  { id: 'koch', label: 'houseSystemKoch' },
  { id: 'regiomontanus', label: 'houseSystemRegiomontanus' },
  { id: 'porphyry', label: 'houseSystemPorphyry' },
  { id: 'equal', label: 'houseSystemEqual' },
  { id: 'whole-sign', label: 'houseSystemWholeSign' },
];
export const DEFAULT_HOUSE_SYSTEM = 'placidus';

export interface AspectDef {
  key: string;
  deg: number;
  orb: number; // the default orb
  color: string;
  major: boolean;
  symbol: string;
  labelKey?: StringKey;
}

export function aspectLabelKey(def: AspectDef): StringKey {
  return def.labelKey ?? (`asp${def.key.charAt(0).toUpperCase()}${def.key.slice(1)}` as StringKey);
}

export function loadAspectDefs(): Promise<AspectDef[]> {
  return call<AspectDef[]>('aspectDefs');
}

// The orb field's range: typed values are held to it before they are stored.
export const ORB_MIN = 0;
export const ORB_MAX = 15;
export const ORB_STEP = 0.5;
