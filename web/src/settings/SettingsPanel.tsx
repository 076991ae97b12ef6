// The sidebar settings panel, in its fixed order. Edits act on the running workspace
// at once; "Save" stores them (house system and orbs are stored as soon as they change).
import { useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { ResolveLocationsButton } from '../places/ResolveLocationsButton';
import { AspectOrbEditor } from './AspectOrbEditor';
import { HOUSE_SYSTEMS, type AspectDef } from './chartSettings';
import { CURRENCIES, currencyOptionText } from '../shared/currencies';
import { ModelSettings } from './ModelSettings';
import { storePreference } from './preferences';
import { saveSettings, type SettingsDraft } from './settingsDraft';
import { TaxSettings } from './TaxSettings';

interface SettingsPanelProps {
  draft: SettingsDraft;
  onChange: (update: (draft: SettingsDraft) => SettingsDraft) => void;
  aspectDefs: AspectDef[];
  onSaved: () => void;
  onReviewBirthPlaces: () => void;
}

export function SettingsPanel({ draft, onChange, aspectDefs, onSaved, onReviewBirthPlaces }: SettingsPanelProps) {
  const { t } = useI18n();
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof SettingsDraft>(field: K, value: SettingsDraft[K]) =>
    onChange((d) => ({ ...d, [field]: value }));

  const save = async () => {
    setSaving(true);
    try {
      await saveSettings(draft);
      // The typed key is now the stored one; the field keeps it as typed.
      window.alert(t('apiKeySaved'));
      onSaved();
    } catch (error) {
      console.error('Error saving settings:', error);
      window.alert(error instanceof Error ? error.message : String(error));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="settings-panel" aria-label={t('aiSettingsBtn')}>
      <label className="field">
        <span className="field-label">{t('astrologerNameLabel')}</span>
        <input
          type="text"
          value={draft.astrologerName}
          placeholder={t('astrologerNamePlaceholder')}
          onChange={(event) => set('astrologerName', event.target.value)}
        />
      </label>

      <TaxSettings tax={draft.tax} onChange={(tax) => set('tax', tax)} />

      <div className="field">
        <span className="field-label">{t('phTargetLabel')}</span>
        <div className="field-row">
          <input
            type="number"
            min={0}
            placeholder="0"
            value={draft.targetAmount}
            aria-label={t('phTargetLabel')}
            onChange={(event) => set('targetAmount', event.target.value)}
          />
          <select
            value={draft.targetCurrency}
            aria-label={t('currencyUnit')}
            onChange={(event) => set('targetCurrency', event.target.value)}>
            {CURRENCIES.map((currency) => (
              <option key={currency.symbol} value={currency.symbol}>
                {currencyOptionText(currency)}
              </option>
            ))}
          </select>
        </div>
      </div>

      <label className="field">
        <span className="field-label">{t('houseSystemLabel')}</span>
        <select
          value={draft.houseSystem}
          onChange={(event) => {
            const houseSystem = event.target.value;
            set('houseSystem', houseSystem);
            storePreference('orbisk-house-system', houseSystem).catch((error) =>
              console.error('Error saving house system:', error),
            );
          }}>
          {HOUSE_SYSTEMS.map((system) => (
            <option key={system.id} value={system.id}>
              {t(system.label)}
            </option>
          ))}
        </select>
      </label>

      <AspectOrbEditor
        defs={aspectDefs}
        orbs={draft.aspectOrbs}
        onChange={(aspectOrbs) => set('aspectOrbs', aspectOrbs)}
      />

      <ModelSettings draft={draft} onChange={onChange} />

      <button type="button" className="button-primary wide" disabled={saving} onClick={save}>
        {t('saveBtn')}
      </button>
      <div className="action-row">
        <ResolveLocationsButton />
        <button type="button" className="button-secondary" onClick={onReviewBirthPlaces}>
          {t('backfillReviewBtn')}
        </button>
      </div>
    </section>
  );
}
