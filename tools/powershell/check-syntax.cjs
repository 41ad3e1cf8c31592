// Parses PowerShell files with the tree-sitter PowerShell grammar and reports every syntax error or
// missing token with its line and column. Exits with 1 when any file does not parse.
const fs = require('fs');
const { Parser, Language } = require('web-tree-sitter');

(async () => {
  await Parser.init();
  const language = await Language.load(require.resolve('tree-sitter-powershell/tree-sitter-powershell.wasm'));
  const parser = new Parser();
  parser.setLanguage(language);
  let errors = 0;
  for (const file of process.argv.slice(2)) {
    const tree = parser.parse(fs.readFileSync(file, 'utf8'));
    const visit = (node) => {
      if (node.isError || node.isMissing) {
        errors++;
        const what = node.isMissing ? `missing ${node.type}` : 'syntax error';
        const where = `${node.startPosition.row + 1}:${node.startPosition.column + 1}`;
        console.log(`${file}:${where}: ${what} near ${JSON.stringify(node.text.slice(0, 60))}`);
      }
      node.children.forEach(visit);
    };
    visit(tree.rootNode);
    console.log(`${file}: ${tree.rootNode.hasError ? 'does not parse' : 'parses'}`);
  }
  process.exit(errors ? 1 : 0);
})();
