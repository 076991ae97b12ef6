// The model access key (masked) and the model drop-down with its custom-name field.
import { useI18n } from '../i18n/I18nContext';
import { CUSTOM_MODEL, CUSTOM_MODEL_LABEL, CUSTOM_MODEL_PLACEHOLDER, isNamedModel, NAMED_MODELS } from './models';
import type { SettingsDraft } from './settingsDraft';

interface ModelSettingsProps {
  draft: SettingsDraft;
  onChange: (update: (draft: SettingsDraft) => SettingsDraft) => void;
}

export function ModelSettings({ draft, onChange }: ModelSettingsProps) {
  const { t } = useI18n();
  const named = isNamedModel(draft.model);
  return (
    <div className="model-settings">
      <label className="field">
        <span className="field-label">{t('geminiApiKeyLabel')}</span>
        <input
          type="password"
          autoComplete="off"
          value={draft.apiKey}
          placeholder={draft.apiKeyMasked || 'AIza…'}
          aria-describedby={draft.keyringAvailable ? undefined : 'keyring-note'}
          onChange={(event) => {
            const apiKey = event.target.value;
            onChange((d) => ({ ...d, apiKey, apiKeyEdited: true }));
          }}
        />
        {/* Where the key is kept is information, not a warning: a quiet line under the field. */}
        {!draft.keyringAvailable && (
          <span id="keyring-note" className="field-hint">
            {t('keyringMissingNote')}
          </span>
        )}
      </label>
      <label className="field">
        <span className="field-label">{t('geminiModelLabel')}</span>
        <select
          value={named ? draft.model : CUSTOM_MODEL}
          onChange={(event) => {
            const choice = event.target.value;
            onChange((d) => ({ ...d, model: choice === CUSTOM_MODEL ? '' : choice }));
          }}>
          {NAMED_MODELS.map((model) => (
            <option key={model.value} value={model.value}>
              {model.label}
            </option>
          ))}
          <option value={CUSTOM_MODEL}>{CUSTOM_MODEL_LABEL}</option>
        </select>
      </label>
      {!named && (
        <input
          type="text"
          value={draft.model}
          placeholder={CUSTOM_MODEL_PLACEHOLDER}
          aria-label={CUSTOM_MODEL_PLACEHOLDER}
          onChange={(event) => {
            const model = event.target.value;
            onChange((d) => ({ ...d, model }));
          }}
        />
      )}
    </div>
  );
}
