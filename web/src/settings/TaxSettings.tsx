// The "Invoices & Tax" block: on/off, mode, the rates in order, tax number and address.
import { useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { CloseIcon, PlusIcon, ReceiptIcon } from '../ui/icons';
import type { TaxComponent } from './preferences';
import type { SettingsDraft } from './settingsDraft';

type Tax = SettingsDraft['tax'];

// A rate field holds a percentage from 0 to 100; anything else typed is refused (null).
export function rateOf(typed: string): number | null {
  if (typed.trim() === '') return 0;
  const rate = Number(typed);
  return Number.isFinite(rate) && rate >= 0 && rate <= 100 ? rate : null;
}

export function TaxSettings({ tax, onChange }: { tax: Tax; onChange: (tax: Tax) => void }) {
  const { t } = useI18n();
  // What is typed in each rate field, kept as typed: an emptied field stays empty (the rate
  // counts as 0) until the next digit, and a refused text stays to say why while the
  // setting keeps its last good rate.
  const [typed, setTyped] = useState<Record<number, string>>({});
  const refused = (index: number) => index in typed && rateOf(typed[index]) === null;
  const typeRate = (index: number, text: string) => {
    setTyped((r) => ({ ...r, [index]: text }));
    const rate = rateOf(text);
    if (rate !== null) setComponent(index, { rate });
  };
  const setComponent = (index: number, change: Partial<TaxComponent>) =>
    onChange({
      ...tax,
      components: tax.components.map((component, i) => (i === index ? { ...component, ...change } : component)),
    });

  return (
    <div className="tax-settings">
      <label className="checkbox-line">
        <input
          type="checkbox"
          checked={tax.enabled}
          onChange={(event) => onChange({ ...tax, enabled: event.target.checked })}
        />
        <ReceiptIcon size={14} /> <span className="field-label">{t('invoicesTaxTitle')}</span>
      </label>
      {tax.enabled && (
        <div className="tax-block">
          <select
            value={tax.mode}
            onChange={(event) =>
              onChange({ ...tax, mode: event.target.value === 'inclusive' ? 'inclusive' : 'exclusive' })
            }>
            <option value="exclusive">{t('taxModeExclusive')}</option>
            <option value="inclusive">{t('taxModeInclusive')}</option>
          </select>
          {tax.components.map((component, index) => (
            <div className="tax-row" key={index}>
              <input
                type="text"
                className="tax-label"
                value={component.label}
                placeholder={t('taxNamePlaceholder')}
                onChange={(event) => setComponent(index, { label: event.target.value })}
              />
              <input
                type="number"
                className="tax-rate"
                min={0}
                max={100}
                step={0.1}
                value={typed[index] ?? component.rate}
                aria-invalid={refused(index)}
                onChange={(event) => typeRate(index, event.target.value)}
              />
              <span>%</span>
              <label className="tax-compound" title={t('taxCompoundTitle')}>
                <input
                  type="checkbox"
                  checked={component.compound}
                  onChange={(event) => setComponent(index, { compound: event.target.checked })}
                />
                {t('taxCompoundShort')}
              </label>
              <button
                type="button"
                className="icon-button"
                aria-label={t('removeTaxRate')}
                title={t('removeTaxRate')}
                onClick={() => {
                  setTyped({});
                  onChange({ ...tax, components: tax.components.filter((_, i) => i !== index) });
                }}>
                <CloseIcon size={14} />
              </button>
              {refused(index) && (
                <p className="form-error tax-rate-error" role="alert">
                  {t('taxRateInvalid')}
                </p>
              )}
            </div>
          ))}
          <button
            type="button"
            className="button-link"
            onClick={() =>
              onChange({ ...tax, components: [...tax.components, { label: '', rate: 0, compound: false }] })
            }>
            <PlusIcon size={14} /> {t('addTaxRate')}
          </button>
          <input
            type="text"
            value={tax.taxNumber}
            placeholder={t('taxNumberLabel')}
            aria-label={t('taxNumberLabel')}
            onChange={(event) => onChange({ ...tax, taxNumber: event.target.value })}
          />
          <textarea
            rows={2}
            value={tax.businessAddress}
            placeholder={t('businessAddressLabel')}
            aria-label={t('businessAddressLabel')}
            onChange={(event) => onChange({ ...tax, businessAddress: event.target.value })}
          />
        </div>
      )}
    </div>
  );
}
