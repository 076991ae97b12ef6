// "Aspect Orbs": one line per aspect of the chart engine's table. Every change (and
// "Reset") stores the whole map at once; no Save needed.
import { useI18n } from '../i18n/I18nContext';
import { aspectLabelKey, ORB_MAX, ORB_MIN, ORB_STEP, type AspectDef } from './chartSettings';
import { storePreference, type OrbEntry, type OrbSettings } from './preferences';

// The orb field holds degrees within 0–15; anything else typed is held to that range.
export function clampOrb(typed: string): number {
  const orb = Number(typed);
  if (!Number.isFinite(orb)) return ORB_MIN;
  return Math.min(ORB_MAX, Math.max(ORB_MIN, orb));
}

interface AspectOrbEditorProps {
  defs: AspectDef[];
  orbs: OrbSettings;
  onChange: (orbs: OrbSettings) => void;
}

export function AspectOrbEditor({ defs, orbs, onChange }: AspectOrbEditorProps) {
  const { t } = useI18n();

  const store = (next: OrbSettings) => {
    onChange(next);
    storePreference('orbisk-aspect-orbs', next).catch((error) => console.error('Error saving aspect orbs:', error));
  };
  const merge = (def: AspectDef, change: OrbEntry) => store({ ...orbs, [def.key]: { ...entryOf(def), ...change } });
  const entryOf = (def: AspectDef): Required<OrbEntry> => {
    const entry = orbs[def.key];
    // A missing entry shows the default orb, ticked.
    if (!entry) return { orb: def.orb, enabled: true };
    return { orb: entry.orb ?? def.orb, enabled: entry.enabled === true };
  };
  const reset = () => store(Object.fromEntries(defs.map((def) => [def.key, { orb: def.orb, enabled: def.major }])));

  return (
    <div className="orb-editor">
      <div className="orb-editor-head">
        <span className="field-label">{t('orbSettingsTitle')}</span>
        <button type="button" className="button-link" onClick={reset}>
          {t('orbReset')}
        </button>
      </div>
      {defs.map((def) => {
        const entry = entryOf(def);
        return (
          <div key={def.key} className={`orb-row${entry.enabled ? '' : ' is-off'}`} data-aspect={def.key}>
            <input
              type="checkbox"
              checked={entry.enabled}
              aria-label={t(aspectLabelKey(def))}
              onChange={(event) => merge(def, { enabled: event.target.checked })}
            />
            <span className="orb-swatch" style={{ background: def.color }} />
            <span className="orb-label">{t(aspectLabelKey(def))}</span>
            <input
              type="number"
              className="orb-value"
              min={ORB_MIN}
              max={ORB_MAX}
              step={ORB_STEP}
              value={entry.orb}
              disabled={!entry.enabled}
              aria-label={`${t(aspectLabelKey(def))} °`}
              onChange={(event) => merge(def, { orb: clampOrb(event.target.value) })}
            />
            <span>°</span>
          </div>
        );
      })}
    </div>
  );
}
