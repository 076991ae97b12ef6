// The currency list of every currency drop-down; only the symbol is stored.
export const CURRENCIES: { symbol: string; code: string }[] = [
  { symbol: '$', code: 'USD' },
  { symbol: 'C$', code: 'CAD' },
  { symbol: 'A$', code: 'AUD' },
  { symbol: '€', code: 'EUR' },
  { symbol: '£', code: 'GBP' },
  { symbol: '₺', code: 'TRY' },
  { symbol: '¥', code: 'JPY' },
  { symbol: 'CN¥', code: 'CNY' },
  { symbol: '₹', code: 'INR' },
  { symbol: '₽', code: 'RUB' },
  { symbol: '฿', code: 'THB' },
  { symbol: '₩', code: 'KRW' },
  { symbol: 'R$', code: 'BRL' },
  { symbol: 'Rp', code: 'IDR' },
  { symbol: 'CHF', code: 'CHF' },
  { symbol: 'Mex$', code: 'MXN' },
  { symbol: 'kr', code: 'SEK' },
  { symbol: 'zł', code: 'PLN' },
];

export const DEFAULT_CURRENCY = '$';

// What an option of a currency drop-down reads: "$ · USD".
export const currencyOptionText = (currency: { symbol: string; code: string }) =>
  `${currency.symbol} · ${currency.code}`;
