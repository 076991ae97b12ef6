// The wheel's positions as a table for screen readers only.
export interface WheelBody {
  key: string;
  sign: number;
  degInSign: number;
  retro: boolean;
}

export interface WheelTableData {
  ascendantSign: number;
  mcSign: number;
  planets: WheelBody[];
  transits: WheelBody[];
}

const SIGN_NAMES = ['Aries', 'Taurus', 'Gemini', 'Cancer', 'Leo', 'Virgo', 'Libra', 'Scorpio', 'Sagittarius', 'Capricorn', 'Aquarius', 'Pisces'];

function place(b: WheelBody): string {
  return `${Math.floor(b.degInSign)}° ${SIGN_NAMES[b.sign] ?? ''}${b.retro ? ' (retrograde)' : ''}`;
}

export function WheelTable({ title, data }: { title: string; data: WheelTableData }) {
  return (
    <table className="visually-hidden">
      <caption>{title}</caption>
      <tbody>
        <tr><th scope="row">Ascendant</th><td>{SIGN_NAMES[data.ascendantSign]}</td></tr>
        <tr><th scope="row">Midheaven</th><td>{SIGN_NAMES[data.mcSign]}</td></tr>
        {data.planets.map((b) => <tr key={`n-${b.key}`}><th scope="row">{b.key}</th><td>{place(b)}</td></tr>)}
        {data.transits.map((b) => <tr key={`t-${b.key}`}><th scope="row">{`Transit ${b.key}`}</th><td>{place(b)}</td></tr>)}
      </tbody>
    </table>
  );
}
