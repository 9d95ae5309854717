// DuckDB computing the numbers of the pivot benchmark's three tasks on the same rows, with
// text columns and with ENUM columns, for comparison with orv_pivot_bench (run both through
// ../run_bench.sh).
//
//   node compare.mjs CUBE.csv [RUNS] [THREADS]
//
// Each task is timed as DuckDB materialising its result (GROUPING SETS give the totals the
// grid shows); loading and the ENUM conversion are not timed. Lines starting "check" carry
// the same figures orv_pivot_bench prints.
import { DuckDBInstance } from '@duckdb/node-api';
import { readFileSync } from 'node:fs';

const [file, runsText = '7', threads = '2'] = process.argv.slice(2);
const runs = Math.max(1, Number(runsText));
const rows = Number(/cube-(\d+)\.csv$/.exec(file)?.[1] ?? 0);

const instance = await DuckDBInstance.create(':memory:', { threads });
const connection = await instance.connect();

async function scalar(sql) {
  return (await connection.runAndReadAll(sql)).getRows()[0][0];
}

async function loadTables() {
  await connection.run(`CREATE TABLE cube_text AS SELECT * FROM read_csv('${file}', header=true,
    auto_detect=false, delim=',', columns={'Region': 'VARCHAR', 'Country': 'VARCHAR',
    'Product': 'VARCHAR', 'Customer': 'VARCHAR', 'Year': 'SMALLINT', 'Quantity': 'INTEGER',
    'Amount': 'DOUBLE'})`);
  // DuckDB's dictionary-encoded type: the same values, one type per text column.
  const texts = ['Region', 'Country', 'Product', 'Customer'];
  for (const column of texts)
    await connection.run(`CREATE TYPE ${column}_enum AS ENUM (
      SELECT DISTINCT ${column} FROM cube_text WHERE ${column} IS NOT NULL ORDER BY 1)`);
  const select = texts.map((c) => `${c}::${c}_enum AS ${c}`).join(', ');
  await connection.run(`CREATE TABLE cube_enum AS
    SELECT ${select}, Year, Quantity, Amount FROM cube_text`);
}

const tasks = [
  {
    name: '1 Region>Country x Year, sum',
    sql: (t) => `SELECT Region, Country, Year, sum(Amount) AS amount,
        GROUPING(Region, Country, Year) AS g
      FROM ${t} GROUP BY GROUPING SETS ((Region, Country, Year), (Region, Country),
        (Region, Year), (Region), (Year), ())`,
    checks: ['grand_amount', 'SELECT amount FROM result WHERE g = 7'],
  },
  {
    name: '2 Customer x Year, sum+avg',
    sql: (t) => `SELECT Customer, Year, sum(Amount) AS amount, avg(Quantity) AS quantity,
        GROUPING(Customer, Year) AS g
      FROM ${t} GROUP BY GROUPING SETS ((Customer, Year), (Customer), (Year), ())`,
    checks: ['grand_amount', 'SELECT amount FROM result WHERE g = 3',
      'grand_avg_quantity', 'SELECT quantity FROM result WHERE g = 3'],
  },
  {
    // Products ranked by amount within each region; beyond the tenth they are summed as
    // "Others", beside the region totals and the grand total.
    name: '3 Region>Product top 10+Others',
    sql: (t) => `WITH leaf AS (
        SELECT Region, Product, sum(Amount) AS amount FROM ${t} GROUP BY Region, Product),
      ranked AS (
        SELECT Region, Product, amount,
          row_number() OVER (PARTITION BY Region ORDER BY amount DESC, Product) AS position
        FROM leaf)
      SELECT Region, CASE WHEN position <= 10 THEN Product::VARCHAR ELSE 'Others' END AS shown,
        sum(amount) AS amount, min(position) AS position, GROUPING(Region, shown) AS g
      FROM ranked GROUP BY GROUPING SETS ((Region, shown), (Region), ())
      ORDER BY Region, position`,
    checks: ['others_amount', `SELECT sum(amount) FROM result WHERE shown = 'Others'`],
  },
];

function summarise(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0] };
}

function loadAverage() {
  return Number(readFileSync('/proc/loadavg', 'utf8').split(' ')[0]);
}

const loadStart = performance.now();
await loadTables();
console.log(`duckdb ${await scalar('SELECT version()')}, ${rows} rows loaded in ` +
  `${((performance.now() - loadStart) / 1000).toFixed(1)} s, threads ${threads}, ` +
  `load average ${loadAverage().toFixed(2)}`);
console.log(`${'task'.padEnd(32)} ${'text med'.padStart(9)} ${'text min'.padStart(9)} ` +
  `${'enum med'.padStart(9)} ${'enum min'.padStart(9)}`);
for (const [index, task] of tasks.entries()) {
  const figures = {};
  // Alternating the two tables, so that both see the same machine.
  for (let run = 0; run < runs; ++run)
    for (const table of ['cube_text', 'cube_enum']) {
      const start = performance.now();
      await connection.run(`CREATE OR REPLACE TEMP TABLE result AS ${task.sql(table)}`);
      (figures[table] ??= []).push(performance.now() - start);
    }
  const text = summarise(figures.cube_text);
  const enumerated = summarise(figures.cube_enum);
  console.log(`${task.name.padEnd(32)} ${text.median.toFixed(1).padStart(9)} ` +
    `${text.min.toFixed(1).padStart(9)} ${enumerated.median.toFixed(1).padStart(9)} ` +
    `${enumerated.min.toFixed(1).padStart(9)}`);
  const values = [];
  for (let i = 0; i < task.checks.length; i += 2)
    values.push(`${task.checks[i]}=${Number(await scalar(task.checks[i + 1])).toFixed(9)}`);
  console.log(`check rows=${rows} task=${index + 1} ${values.join(' ')}`);
}
console.log(`load average after: ${loadAverage().toFixed(2)}`);
