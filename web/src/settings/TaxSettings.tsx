// The "Invoices & Tax" block: on/off, mode, the rates in order, tax number and address.
import { useI18n } from '../i18n/I18nContext';
import { CloseIcon, PlusIcon, ReceiptIcon } from '../ui/icons';
import type { TaxComponent } from './preferences';
import type { SettingsDraft } from './settingsDraft';

type Tax = SettingsDraft['tax'];

// A rate field holds a percentage: anything typed is kept within 0–100, non-numbers are 0.
export function clampRate(typed: string): number {
  const rate = Number(typed);
  if (!Number.isFinite(rate)) return 0;
  return Math.min(100, Math.max(0, rate));
}

export function TaxSettings({ tax, onChange }: { tax: Tax; onChange: (tax: Tax) => void }) {
  const { t } = useI18n();
  const setComponent = (index: number, change: Partial<TaxComponent>) =>
    onChange({ ...tax, components: tax.components.map((component, i) => (i === index ? { ...component, ...change } : component)) });

  return (
    <div className="tax-settings">
      <label className="checkbox-line">
        <input type="checkbox" checked={tax.enabled} onChange={(event) => onChange({ ...tax, enabled: event.target.checked })} />
        <ReceiptIcon size={14} /> <span className="field-label">{t('invoicesTaxTitle')}</span>
      </label>
      {tax.enabled && (
        <div className="tax-block">
          <select value={tax.mode} onChange={(event) => onChange({ ...tax, mode: event.target.value === 'inclusive' ? 'inclusive' : 'exclusive' })}>
            <option value="exclusive">{t('taxModeExclusive')}</option>
            <option value="inclusive">{t('taxModeInclusive')}</option>
          </select>
          {tax.components.map((component, index) => (
            <div className="tax-row" key={index}>
              <input type="text" className="tax-label" value={component.label} placeholder={t('taxNamePlaceholder')}
                onChange={(event) => setComponent(index, { label: event.target.value })} />
              <input type="number" className="tax-rate" min={0} max={100} step={0.1} value={component.rate}
                onChange={(event) => setComponent(index, { rate: clampRate(event.target.value) })} />
              <span>%</span>
              <label className="tax-compound" title={t('taxCompoundTitle')}>
                <input type="checkbox" checked={component.compound} onChange={(event) => setComponent(index, { compound: event.target.checked })} />
                {t('taxCompoundShort')}
              </label>
              <button type="button" className="icon-button" aria-label="×"
                onClick={() => onChange({ ...tax, components: tax.components.filter((_, i) => i !== index) })}>
                <CloseIcon size={14} />
              </button>
            </div>
          ))}
          <button type="button" className="button-link"
            onClick={() => onChange({ ...tax, components: [...tax.components, { label: '', rate: 0, compound: false }] })}>
            <PlusIcon size={14} /> {t('addTaxRate')}
          </button>
          <input type="text" value={tax.taxNumber} placeholder={t('taxNumberLabel')} aria-label={t('taxNumberLabel')}
            onChange={(event) => onChange({ ...tax, taxNumber: event.target.value })} />
          <textarea rows={2} value={tax.businessAddress} placeholder={t('businessAddressLabel')} aria-label={t('businessAddressLabel')}
            onChange={(event) => onChange({ ...tax, businessAddress: event.target.value })} />
        </div>
      )}
    </div>
  );
}
