// The currency drop-down of the session and package forms: the symbol is what is stored.
import { useI18n } from '../i18n/I18nContext';
import { CURRENCIES, currencyOptionText } from '../shared/currencies';

export function CurrencyField({ value, onChange }: { value: string; onChange: (symbol: string) => void }) {
  const { t } = useI18n();
  return (
    <label className="form-field">
      <span>{t('currencyUnit')}</span>
      <select name="currency" value={value} onChange={(e) => onChange(e.target.value)}>
        {CURRENCIES.map((c) => (
          <option key={c.code} value={c.symbol}>
            {currencyOptionText(c)}
          </option>
        ))}
      </select>
    </label>
  );
}
