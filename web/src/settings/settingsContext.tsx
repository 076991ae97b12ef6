// The settings as they stand in the panel, saved or not: receipts use the tax fields and
// the astrologer name, the revenue modal the monthly target.
import { createContext, useContext } from 'react';
import { INITIAL_DRAFT, type SettingsDraft } from './settingsDraft';

const SettingsDraftContext = createContext<SettingsDraft>(INITIAL_DRAFT);

export const SettingsDraftProvider = SettingsDraftContext.Provider;

export function useSettingsDraft(): SettingsDraft {
  return useContext(SettingsDraftContext);
}
