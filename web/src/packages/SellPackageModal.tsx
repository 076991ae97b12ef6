// "Sell a Session Package": presets, name, sessions, purchase date, price, currency.
// The core checks the name, the session count and the price; an invalid form writes
// nothing and its reason is shown.
import type { FormEvent } from 'react';
import { useI18n } from '../i18n/I18nContext';
import type { StringKey } from '../i18n/strings';
import { NAME_MAX_CHARACTERS } from '../data/limits';
import { CurrencyField } from '../ui/CurrencyField';
import { CalendarDateInput } from '../ui/CalendarDateInput';
import { Modal } from '../ui/Modal';
import { CheckIcon } from '../ui/icons';

export interface SellFields {
  name: string;
  sessions: string;
  price: string;
  currency: string;
  purchased: string;
}

const PRESETS: { label: StringKey; sessions: number }[] = [
  { label: 'packagePreset3', sessions: 3 },
  { label: 'packagePreset5', sessions: 5 },
  { label: 'packagePresetYear', sessions: 12 },
];

interface SellPackageModalProps {
  clientName: string;
  fields: SellFields;
  onChange: (fields: SellFields) => void;
  saving: boolean; // the sale is being written: the form cannot be sent again
  onSubmit: () => void;
  onClose: () => void;
}

export function SellPackageModal({ clientName, fields, onChange, saving, onSubmit, onClose }: SellPackageModalProps) {
  const { t } = useI18n();
  const set = (name: keyof SellFields) => (value: string) => onChange({ ...fields, [name]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Modal
      id="sellPackage"
      width={448}
      enlargedWidth={768}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}
      title={t('sellPackageTitle')}
      subtitle={clientName}>
      <form className="sell-package-form" onSubmit={submit}>
        <div className="package-presets">
          {PRESETS.map((p) => (
            <button
              key={p.label}
              type="button"
              className="button-secondary"
              onClick={() => onChange({ ...fields, name: t(p.label), sessions: String(p.sessions) })}>
              {t(p.label)}
            </button>
          ))}
        </div>
        <label className="form-field">
          <span>{t('packageNameLabel')}</span>
          <input
            type="text"
            name="name"
            required
            maxLength={NAME_MAX_CHARACTERS}
            placeholder={t('packageNamePlaceholder')}
            value={fields.name}
            onChange={(e) => set('name')(e.target.value)}
          />
        </label>
        <div className="session-form-row">
          <label className="form-field">
            <span>{t('packageSessionsLabel')}</span>
            <input
              type="number"
              name="sessions"
              min={1}
              required
              value={fields.sessions}
              onChange={(e) => set('sessions')(e.target.value)}
            />
          </label>
          <label className="form-field">
            <span>{t('packagePurchasedLabel')}</span>
            <CalendarDateInput name="purchased_at" required value={fields.purchased} onChange={set('purchased')} />
          </label>
        </div>
        <div className="session-form-row">
          <label className="form-field">
            <span>{t('packagePriceLabel')}</span>
            <input
              type="number"
              name="price"
              min={0}
              placeholder="0"
              value={fields.price}
              onChange={(e) => set('price')(e.target.value)}
            />
          </label>
          <CurrencyField value={fields.currency} onChange={set('currency')} />
        </div>
        <button type="submit" className="button-primary" disabled={saving}>
          <CheckIcon /> {t('savePackage')}
        </button>
      </form>
    </Modal>
  );
}
