select codcliente,nomecliente,endereco,numero,complemento,
 bairro,cep,cidade,estado,telefone,telfax,celular,cnpjcpf,
rgie,email,siteblog,datacadastro,codcliaut from cliente order by codcliente